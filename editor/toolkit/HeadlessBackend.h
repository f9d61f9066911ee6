// A backend without a display: a fake clock, synthetic input and a screen that keeps what
// was presented. Tests drive forms through it; it also stands in where no native window can
// be had.
#pragma once

#include <deque>
#include <functional>

#include "Backend.h"

namespace tk {

class THeadlessBackend : public TBackend {
 public:
  // realClock: NowMs follows the steady clock instead of the fake one.
  explicit THeadlessBackend(bool realClock = false);

  bool CreateChild(TNativeHandle parent, int width, int height) override;
  void Move(int left, int top) override;
  void Resize(int width, int height) override;
  void Present(const TBitmap32& surface, const TRect& rect) override;
  void Pump(TBackendEvents& events) override;
  std::uint64_t NowMs() override;

  void Advance(std::uint64_t ms) { now_ += ms; }

  // Input queued for the next pump.
  void MouseDown(int x, int y, TMouseButton button = TMouseButton::Left);
  void MouseMove(int x, int y);
  void MouseUp(int x, int y, TMouseButton button = TMouseButton::Left);
  void Click(int x, int y);
  void KeyDown(int key);
  void Expose(const TRect& rect);

  // CreateChild answers false, as for a parent that does not exist.
  bool FailCreation = false;

  bool Created() const { return created_; }
  TNativeHandle Parent() const { return parent_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  // What the window shows: the presented pixels.
  const TBitmap32& Screen() const { return screen_; }
  int PresentCount() const { return presents_; }

 private:
  bool realClock_;
  std::uint64_t now_ = 0;
  bool created_ = false;
  TNativeHandle parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int presents_ = 0;
  TBitmap32 screen_;
  std::deque<std::function<void(TBackendEvents&)>> queue_;
};

}  // namespace tk
