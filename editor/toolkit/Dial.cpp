#include "Dial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tk {

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

TDIBDial::TDIBDial(TForm* owner, TWinControl* parent) : TControl(owner, parent), repeat_(owner) {
  repeat_.SetEnabled(false);
  repeat_.SetInterval(kRepeatMs);
  // The timer stays off until a press away from the pointer enables it.
  repeat_.OnTimer = [this](TObject*) { StepTowardTarget(); };
}

int TDIBDial::Clamp(int position) const {
  // A range given upside down holds Min only.
  return std::clamp(position, min_, std::max(min_, max_));
}

void TDIBDial::SetMin(int min) {
  min_ = min;
  // While loading, the other limit may not have been read yet, so clamping is left to Loaded.
  if (!Loading()) position_ = Clamp(position_);
  Invalidate();
}

void TDIBDial::SetMax(int max) {
  max_ = max;
  if (!Loading()) position_ = Clamp(position_);
  Invalidate();
}

void TDIBDial::SetPosition(int position) {
  if (Loading()) {
    position_ = position;
    return;
  }
  position_ = Clamp(position);
  Invalidate();
  // Fires even if the clamped value equals the old one; MouseMove compares first to avoid needless
  // events.
  if (OnChange) OnChange(this);
}

void TDIBDial::SetImageList(TDIBImageList* images) {
  images_ = images;
  FitToBody();
  Invalidate();
}

void TDIBDial::SetIndexMain(int index) {
  indexMain_ = index;
  FitToBody();
  Invalidate();
}

void TDIBDial::SetIndexPointer(int index) {
  indexPointer_ = index;
  Invalidate();
}

void TDIBDial::SetPointerAngles(int start, int range) {
  start_ = start;
  range_ = range;
  Invalidate();
}

void TDIBDial::SetPointerRadius(int radius) {
  radius_ = std::clamp(radius, -kMaxCoordinate, kMaxCoordinate);
  Invalidate();
}

void TDIBDial::SetPointerRotate(bool rotate) {
  rotate_ = rotate;
  Invalidate();
}

void TDIBDial::Loaded() {
  // SetPosition stored the layout's value unclamped.
  position_ = Clamp(position_);
  FitToBody();
}

void TDIBDial::FitToBody() {
  // The knob takes the size of its body picture.
  if (Loading()) return;
  if (const TDIBPicture* body = images_ ? images_->Picture(indexMain_) : nullptr)
    SetBounds(Left(), Top(), body->Width(), body->Height());
}

int TDIBDial::PointerTurn() const {
  long long span = std::max(min_, max_) - static_cast<long long>(min_);
  long long a = span > 0 ? (static_cast<long long>(position_) - min_) * 360 / span : 0;
  return static_cast<int>(a * range_ / 360);
}

int TDIBDial::PointerAngle() const {
  long long angle = (start_ + static_cast<long long>(PointerTurn())) % 360;
  return static_cast<int>(angle < 0 ? angle + 360 : angle);
}

int TDIBDial::PositionAtTurn(double turn) const {
  int top = std::max(min_, max_);
  if (top == min_ || range_ <= 0) return position_;
  double span = static_cast<double>(top) - min_;
  return Clamp(static_cast<int>(min_ + std::lround(std::clamp(turn, 0.0, static_cast<double>(range_)) * span / range_)));
}

int TDIBDial::PositionAtAngle(double degrees) const {
  if (std::max(min_, max_) == min_ || range_ <= 0) return position_;
  double turn = std::fmod(degrees - start_, 360.0);
  if (turn < 0) turn += 360.0;
  // In the gap of the sweep: the nearer end.
  if (turn > range_) turn = turn - range_ < 360.0 - turn ? range_ : 0.0;
  return PositionAtTurn(turn);
}

double TDIBDial::PointerX() const { return Width() / 2.0 + radius_ * std::sin(Radians(PointerAngle())); }

double TDIBDial::PointerY() const { return Height() / 2.0 - radius_ * std::cos(Radians(PointerAngle())); }

TDIBDial::TVector TDIBDial::FromCentre(int x, int y) const { return {x + 0.5 - Width() / 2.0, y + 0.5 - Height() / 2.0}; }

double TDIBDial::AngleAt(int x, int y) const { return AngleOf(FromCentre(x, y)); }

double TDIBDial::AngleOf(TVector v) {
  double degrees = std::atan2(v.X, -v.Y) * 180.0 / std::numbers::pi;
  return degrees < 0 ? degrees + 360.0 : degrees;
}

bool TDIBDial::OnPointer(int x, int y) const {
  const TDIBPicture* pointer = images_ ? images_->Picture(indexPointer_) : nullptr;
  // Pointers are a few pixels wide: a little slack makes them possible to catch.
  double reach = (pointer ? std::max(pointer->Width(), pointer->Height()) / 2.0 : 1.0) + 2.0;
  return std::hypot(x + 0.5 - PointerX(), y + 0.5 - PointerY()) <= reach;
}

void TDIBDial::Paint(TCanvas& canvas) {
  if (!images_) return;
  // The body goes first so that the pointer lies on top.
  if (const TDIBPicture* body = images_->Picture(indexMain_)) canvas.Draw(0, 0, *body);
  const TDIBPicture* pointer = images_->Picture(indexPointer_);
  if (!pointer) return;
  if (rotate_) {
    canvas.DrawRotated(PointerX(), PointerY(), *pointer, PointerAngle());
  } else {
    canvas.Draw(static_cast<int>(std::lround(PointerX() - pointer->Width() / 2.0)),
                static_cast<int>(std::lround(PointerY() - pointer->Height() / 2.0)), *pointer);
  }
}

void TDIBDial::MouseDown(TMouseButton button, int x, int y, bool doubleClick) {
  TControl::MouseDown(button, x, y, doubleClick);
  if (button != TMouseButton::Left) return;
  mouse_ = FromCentre(x, y);
  if (OnPointer(x, y)) {
    // From where the pointer stands, not from the mouse: the press itself moves nothing.
    StartDrag(PointerTurn());
    return;
  }
  target_ = PositionAtAngle(AngleAt(x, y));
  if (target_ == position_) {
    // Pressed where the pointer already points: no step, but an assignment all the same.
    gesture_ = TGesture::None;
    SetPosition(position_);
    return;
  }
  gesture_ = TGesture::Stepping;
  StepTowardTarget();
  if (gesture_ == TGesture::Stepping) repeat_.SetEnabled(true);
}

void TDIBDial::MouseMove(int x, int y) {
  TVector from = mouse_, to = FromCentre(x, y);
  if (gesture_ == TGesture::Stepping) mouse_ = to;
  if (gesture_ != TGesture::Dragging) return;
  if (std::hypot(to.X, to.Y) >= kDeadRadius) {
    mouse_ = to;
    // A move across the centre may have gone either way round: it turns nothing, and the
    // next move counts from where it ended.
    TVector along{to.X - from.X, to.Y - from.Y};
    double length2 = along.X * along.X + along.Y * along.Y;
    double t = length2 > 0 ? std::clamp(-(from.X * along.X + from.Y * along.Y) / length2, 0.0, 1.0) : 0.0;
    if (std::hypot(from.X + t * along.X, from.Y + t * along.Y) >= kDeadRadius)
      dragTurn_ += std::remainder(AngleOf(to) - AngleOf(from), 360.0);
  }
  // Every move of a drag assigns, also one that keeps the position.
  SetPosition(PositionAtTurn(dragTurn_));
}

void TDIBDial::MouseUp(TMouseButton button, int x, int y) {
  TControl::MouseUp(button, x, y);
  if (button != TMouseButton::Left) return;
  gesture_ = TGesture::None;
  repeat_.SetEnabled(false);
}

void TDIBDial::StartDrag(double turn) {
  gesture_ = TGesture::Dragging;
  dragTurn_ = turn;
}

void TDIBDial::StepTowardTarget() {
  if (gesture_ != TGesture::Stepping) {
    repeat_.SetEnabled(false);
    return;
  }
  if (position_ != target_) {
    SetPosition(position_ + (target_ > position_ ? 1 : -1));
    return;
  }
  // The pointer points where the button is held: moving on turns it from the mouse's own
  // angle (in the gap of the sweep, the knob waits at its end until the mouse comes back).
  repeat_.SetEnabled(false);
  double turn = PointerTurn();
  if (std::hypot(mouse_.X, mouse_.Y) >= kDeadRadius)
    turn += std::remainder(AngleOf(mouse_) - start_ - turn, 360.0);
  StartDrag(turn);
}

}  // namespace tk
