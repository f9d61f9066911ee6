#include "Component.h"

#include <algorithm>

#include "Form.h"

namespace tk {

bool TComponent::Loading() const { return owner_ && owner_->Loading(); }

TControl::TControl(TForm* owner, TWinControl* parent) : TComponent(owner), parent_(parent) {
  if (parent_) {
    font_ = parent_->Font();
    parent_->controls_.push_back(this);
  }
}

TControl::~TControl() {
  // A form owns itself; its own part is gone by now.
  if (owner_ && static_cast<TControl*>(owner_) != this) owner_->Forget(this);
  if (parent_) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Native window coordinates are 16-bit on both platforms; within this range no sum of a
  // position and a size can overflow.
  left = std::clamp(left, -kMaxCoordinate, kMaxCoordinate);
  top = std::clamp(top, -kMaxCoordinate, kMaxCoordinate);
  width = std::clamp(width, 0, kMaxCoordinate);
  height = std::clamp(height, 0, kMaxCoordinate);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  // Invalidate while shown, so the area the control leaves is painted over too.
  if (visible_) Invalidate();
  visible_ = visible;
  Invalidate();
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetFont(const TFont& font) {
  ChangeSetting(font_, font);
}

void TControl::Invalidate() { InvalidateRect(ClientRect()); }

void TControl::InvalidateRect(const TRect& rect) {
  if (!owner_ || !Showing()) return;
  // Clipped by every parent on the way up, as a child window is.
  TRect area = rect.Intersect(ClientRect());
  for (const TControl* c = this; c->parent_; c = c->parent_) {
    area = area.Offset(c->left_, c->top_).Intersect(c->parent_->ClientRect());
  }
  owner_->InvalidateFormRect(area);
}

TRect TControl::FormRect() const {
  TRect area = ClientRect();
  for (const TControl* c = this; c->parent_; c = c->parent_) area = area.Offset(c->left_, c->top_);
  return area;
}

void TControl::Paint(TCanvas&) {}

void TControl::MouseDown(TMouseButton button, int, int, bool doubleClick) {
  if (button == TMouseButton::Left) clicking_ = !doubleClick;
}

void TControl::MouseMove(int, int) {}

void TControl::MouseUp(TMouseButton button, int x, int y) {
  if (button != TMouseButton::Left || !clicking_) return;
  clicking_ = false;
  if (ClientRect().Contains(x, y)) Click();
}

void TControl::KeyDown(int) {}

void TControl::Click() {
  if (!Loading() && OnClick) OnClick(this);
}

TWinControl::TWinControl(TForm* owner, TWinControl* parent) : TControl(owner, parent) {}

TWinControl::~TWinControl() {
  // Children are destroyed first when the form goes; one left over must not point here.
  for (TControl* child : controls_) child->parent_ = nullptr;
}

void TWinControl::SetColor(TColor color) {
  ChangeSetting(color_, color);
}

void TWinControl::SetFocus() {
  if (owner_) owner_->SetActiveControl(this);
}

bool TWinControl::Focused() const { return owner_ && owner_->ActiveControl() == this; }

void TWinControl::Paint(TCanvas& canvas) { canvas.FillRect(ClientRect(), color_); }

}  // namespace tk
