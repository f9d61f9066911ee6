/*
 * Runs a window as one painted surface with a tree of controls on it: changed rectangles gather in
 * a pending list, which Update repaints and presents. ProcessMessages makes one pass of backend
 * messages, due timers and Update, in that order, so what handlers change shows in the same pass.
 * A mouse press finds its control by hit test and captures it until the last button is up; keys go
 * to the active control. The raw pointers kept for this rely on controls calling Forget when they
 * are destroyed.
 */
#include "Form.h"

#include <algorithm>
#include <cstdlib>

#include "Timer.h"

namespace tk {

namespace {

// More separate regions than this are painted as their bounding rectangle.
constexpr std::size_t kMaxPendingRegions = 8;

// One bit per button, so buttonsDown_ can track several held at once.
unsigned ButtonBit(TMouseButton button) { return 1u << static_cast<unsigned>(button); }

}  // namespace

TForm::TForm(TNativeHandle parent) : TForm(parent, CreateBackend()) {}

TForm::TForm(TNativeHandle parent, std::unique_ptr<TBackend> backend)
    : TWinControl(this, nullptr), backend_(std::move(backend)), parentHandle_(parent) {
  SetColor(clBtnFace);
}

TForm::~TForm() {
  // Set before any component goes: controls call Forget as they are destroyed, and this flag stops
  // them from queuing repaints on a form that is itself going away.
  destroying_ = true;
  capture_ = nullptr;
  active_ = nullptr;
  // Later components may sit on earlier ones: destroy in reverse order of creation.
  while (!owned_.empty()) owned_.pop_back();
}

TComponent* TForm::FindComponent(std::string_view name) const {
  for (const auto& component : owned_)
    if (component->Name() == name) return component.get();
  return nullptr;
}

void TForm::SetClientWidth(int width) { ResizeClient(width, Height()); }

void TForm::SetClientHeight(int height) { ResizeClient(Width(), height); }

// The surface and the native window follow the client size.
void TForm::ResizeClient(int width, int height) {
  SetBounds(Left(), Top(), width, height);
  // Read back rather than taken from the arguments, because SetBounds clamps: a width of -5 has
  // become 0 here.
  surface_.Resize(Width(), Height());
  if (handle_) backend_->Resize(Width(), Height());
  Invalidate();
}

void TForm::MoveTo(int left, int top) {
  // The form's own Left and Top are its place in the host's window: the form's client
  // coordinates, in which it paints, stay where they are.
  if (handle_) backend_->Move(left, top);
}

void TForm::EndLoading(bool createWindow) {
  // Cleared before the Loaded calls, which do real work only then: TDIBDial::FitToBody, for one,
  // returns at once while loading.
  loading_ = false;
  // Walked by index with the size read anew, so a Loaded that adds a component neither breaks the
  // loop nor leaves the new one out.
  for (std::size_t i = 0; i < owned_.size(); ++i) owned_[i]->Loaded();
  Loaded();
  if (createWindow && Visible()) CreateHandle();
  Invalidate();
}

bool TForm::CreateHandle() {
  if (handle_) return true;
  // Without a native parent there is no window, but Update still paints the surface and just skips
  // Present.
  if (!parentHandle_) return false;
  handle_ = backend_->CreateChild(parentHandle_, Width(), Height());
  if (handle_) Invalidate();
  return handle_;
}

void TForm::SetActiveControl(TWinControl* control) {
  if (control == active_) return;
  if (active_) active_->Invalidate();
  active_ = control;
  if (active_) active_->Invalidate();
}

void TForm::InvalidateFormRect(const TRect& rect) {
  if (destroying_) return;
  TRect area = rect.Intersect(ClientRect());
  if (area.Empty()) return;
  // Joins the new area with every region it overlaps or touches. A grown area may reach regions
  // already passed, so the scan restarts after each join: with 0..10 and 20..30 pending in the
  // same rows, adding 10..20 first gives 0..20, then 0..30.
  for (std::size_t i = 0; i < pending_.size();) {
    const TRect& p = pending_[i];
    if (area.Left <= p.Right && p.Left <= area.Right && area.Top <= p.Bottom && p.Top <= area.Bottom) {
      area = area.Union(p);
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;
    } else {
      ++i;
    }
  }
  pending_.push_back(area);
  if (pending_.size() > kMaxPendingRegions) {
    TRect all;
    for (const TRect& p : pending_) all = all.Union(p);
    pending_.assign(1, all);
  }
}

void TForm::Forget(TControl* control) {
  if (capture_ == control) capture_ = nullptr;
  if (active_ == control) active_ = nullptr;
  // Otherwise a new control allocated at the same address could take its first press for a double
  // click.
  if (lastPress_.Control == control) lastPress_ = {};
  if (!destroying_ && control->Showing()) control->Invalidate();
}

void TForm::RemoveTimer(TTimer* timer) { timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end()); }

void TForm::Update() {
  if (pending_.empty()) return;
  // SetWidth, SetHeight and SetBounds change the form's size without resizing the surface, so it
  // catches up here.
  if (surface_.Width() != Width() || surface_.Height() != Height()) surface_.Resize(Width(), Height());
  // A handler run while painting may invalidate again; that waits for the next Update.
  std::vector<TRect> regions = std::move(pending_);
  pending_.clear();
  for (const TRect& rect : regions) {
    PaintRegion(rect);
    if (handle_) backend_->Present(surface_, rect);
  }
}

void TForm::ProcessMessages() {
  backend_->Pump(*this);
  FireDueTimers();
  Update();
}

void TForm::FireDueTimers() {
  // Read once, so all timers of a pass are judged by the same moment.
  std::uint64_t now = backend_->NowMs();
  // A handler may stop, restart or destroy timers: each one is looked up again before it
  // fires.
  std::vector<TTimer*> snapshot = timers_;
  for (TTimer* timer : snapshot) {
    // The pointer may be stale, so it is only compared until it is found in the live list.
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) continue;
    if (timer->DueAt(now)) timer->Fire(now);
  }
}

void TForm::PaintRegion(const TRect& rect) {
  TCanvas canvas(surface_, &text_);
  canvas.Enter(0, 0, rect);
  PaintWindowed(*this, canvas);
}

void TForm::PaintWindowed(TWinControl& control, TCanvas& canvas) {
  TCanvas::TState outer = canvas.State();
  ++control.paintCount_;
  // Brush and font start afresh for each control, so none inherits what the one before it left on
  // the canvas.
  canvas.Brush = TBrush{};
  canvas.Font = control.Font();
  control.Paint(canvas);
  for (TControl* child : control.controls_)
    if (!child->Windowed() && child->Visible()) PaintChild(*child, canvas);
  for (TControl* child : control.controls_)
    if (child->Windowed() && child->Visible()) {
      canvas.Enter(child->Left(), child->Top(), child->ClientRect());
      // The cast relies on Windowed being true for TWinControl descendants only. A child outside
      // the region is skipped with its whole subtree, and its paint count stays as it was.
      if (!canvas.ClipRect().Empty()) PaintWindowed(static_cast<TWinControl&>(*child), canvas);
      canvas.Restore(outer);
    }
  canvas.Restore(outer);
}

void TForm::PaintChild(TControl& control, TCanvas& canvas) {
  TCanvas::TState outer = canvas.State();
  canvas.Enter(control.Left(), control.Top(), control.ClientRect());
  if (!canvas.ClipRect().Empty()) {
    ++control.paintCount_;
    canvas.Brush = TBrush{};
    canvas.Font = control.Font();
    control.Paint(canvas);
  }
  canvas.Restore(outer);
}

// Searches in the reverse of the paint order, so the topmost control wins: windowed children
// before the others, later ones before earlier. Each step down makes the point local: 35, 25 in a
// container at 30, 20 goes on as 5, 5. Where no child is hit, the window itself is the answer.
TControl* TForm::ControlAt(int x, int y) {
  if (!ClientRect().Contains(x, y)) return nullptr;
  TWinControl* window = this;
  for (;;) {
    TWinControl* deeper = nullptr;
    const auto& children = window->controls_;
    for (auto it = children.rbegin(); it != children.rend() && !deeper; ++it)
      if ((*it)->Windowed() && (*it)->Visible() && Bounds((*it)->Left(), (*it)->Top(), (*it)->Width(), (*it)->Height()).Contains(x, y))
        deeper = static_cast<TWinControl*>(*it);
    if (deeper) {
      x -= deeper->Left();
      y -= deeper->Top();
      window = deeper;
      continue;
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (!(*it)->Windowed() && (*it)->Visible() && Bounds((*it)->Left(), (*it)->Top(), (*it)->Width(), (*it)->Height()).Contains(x, y))
        return *it;
    return window;
  }
}

// The result may be negative or beyond the control's size, as when a captured drag leaves it.
TPoint TForm::ToLocal(const TControl& control, int x, int y) const {
  TRect area = control.FormRect();
  return {x - area.Left, y - area.Top};
}

void TForm::NativeExpose(const TRect& rect) { InvalidateFormRect(rect); }

void TForm::NativeMouseDown(TMouseButton button, int x, int y) {
  TControl* target = capture_ ? capture_ : ControlAt(x, y);
  if (!target) return;
  bool doubleClick = false;
  if (button == TMouseButton::Left) {
    std::uint64_t now = backend_->NowMs();
    doubleClick = lastPress_.Control == target && now - lastPress_.Time <= kDoubleClickMs &&
                  std::abs(x - lastPress_.X) <= kDoubleClickDistance && std::abs(y - lastPress_.Y) <= kDoubleClickDistance;
    // A third press starts a new click, as after a double click on Windows.
    lastPress_ = doubleClick ? TPress{} : TPress{target, now, x, y};
  }
  // Set before the handler runs: if it destroys the target, Forget can then clear the capture.
  capture_ = target;
  buttonsDown_ |= ButtonBit(button);
  TPoint local = ToLocal(*target, x, y);
  target->MouseDown(button, local.X, local.Y, doubleClick);
}

void TForm::NativeMouseMove(int x, int y) {
  if (!capture_) return;
  TPoint local = ToLocal(*capture_, x, y);
  capture_->MouseMove(local.X, local.Y);
}

void TForm::NativeMouseUp(TMouseButton button, int x, int y) {
  TControl* target = capture_;
  // Cleared even without a target, since the captured control may have been destroyed while the
  // button was held.
  buttonsDown_ &= ~ButtonBit(button);
  if (buttonsDown_ == 0) capture_ = nullptr;
  if (!target) return;
  TPoint local = ToLocal(*target, x, y);
  target->MouseUp(button, local.X, local.Y);
}

void TForm::NativeKeyDown(int key) {
  if (NativeWantsKeys()) active_->KeyDown(key);
}

// A hidden control stays active but gets no keys until it shows again.
bool TForm::NativeWantsKeys() const { return active_ && active_->Showing(); }

}  // namespace tk
