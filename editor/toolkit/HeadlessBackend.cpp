/*
 * Stands in for a display by keeping window state, time and input in memory. Input calls only
 * queue closures, which Pump delivers in order to the form's event interface; Present copies
 * painted pixels to a screen bitmap that can be read back. Until CreateChild succeeds, resizing
 * and presenting do nothing.
 */
#include "HeadlessBackend.h"

#include <chrono>

namespace tk {

THeadlessBackend::THeadlessBackend(bool realClock) : realClock_(realClock) {}

bool THeadlessBackend::CreateChild(TNativeHandle parent, int width, int height) {
  if (FailCreation) return false;
  created_ = true;
  parent_ = parent;
  screen_.Resize(width, height);
  return true;
}

void THeadlessBackend::Move(int left, int top) {
  left_ = left;
  top_ = top;
}

void THeadlessBackend::Resize(int width, int height) {
  if (created_) screen_.Resize(width, height);
}

void THeadlessBackend::Present(const TBitmap32& surface, const TRect& rect) {
  if (!created_) return;
  ++presents_;
  // Clipped to both bitmaps, since surface and screen may differ in size; a 100 wide surface on an
  // 80 wide screen copies columns 0 to 79.
  TRect area = rect.Intersect({0, 0, std::min(surface.Width(), screen_.Width()), std::min(surface.Height(), screen_.Height())});
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) screen_.Row(y)[x] = surface.Row(y)[x];
}

void THeadlessBackend::Pump(TBackendEvents& events) {
  // A handler may queue more input (a test's own callback); that waits for the next pump.
  auto pending = std::move(queue_);
  queue_.clear();
  for (auto& deliver : pending) deliver(events);
}

// The fake clock stands still between Advance calls; the real one counts from an arbitrary start,
// so only differences mean anything.
std::uint64_t THeadlessBackend::NowMs() {
  if (!realClock_) return now_;
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void THeadlessBackend::MouseDown(int x, int y, TMouseButton button) {
  // Captured by value, because the closure runs after this call has returned.
  queue_.push_back([=](TBackendEvents& e) { e.NativeMouseDown(button, x, y); });
}

void THeadlessBackend::MouseMove(int x, int y) {
  queue_.push_back([=](TBackendEvents& e) { e.NativeMouseMove(x, y); });
}

void THeadlessBackend::MouseUp(int x, int y, TMouseButton button) {
  queue_.push_back([=](TBackendEvents& e) { e.NativeMouseUp(button, x, y); });
}

void THeadlessBackend::Click(int x, int y) {
  MouseDown(x, y);
  MouseUp(x, y);
}

void THeadlessBackend::KeyDown(int key) {
  queue_.push_back([=](TBackendEvents& e) { e.NativeKeyDown(key); });
}

void THeadlessBackend::Expose(const TRect& rect) {
  queue_.push_back([=](TBackendEvents& e) { e.NativeExpose(rect); });
}

}  // namespace tk
