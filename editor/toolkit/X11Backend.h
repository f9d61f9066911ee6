// The Linux backend: the form's window as an X11 child of the host's window, on a display
// connection of its own, pumped from the form's ProcessMessages (the host's editor idle),
// never from another thread.
//
// Xlib's error handler is process-wide, and the host has its own. Every use of our
// connection runs inside a guard that installs our handler, ends with XSync (so all of our
// requests' errors arrive while it is installed) and puts the previous handler back. Our
// handler keeps the errors of our connection and hands every other connection's to the
// handler it replaced, so a bad parent window id makes the window fail, not the host.
#pragma once

#include "Backend.h"

namespace tk {

class TX11Backend : public TBackend {
 public:
  // displayName: null for $DISPLAY.
  explicit TX11Backend(const char* displayName = nullptr);
  ~TX11Backend() override;
  TX11Backend(const TX11Backend&) = delete;
  TX11Backend& operator=(const TX11Backend&) = delete;

  bool CreateChild(TNativeHandle parent, int width, int height) override;
  void Move(int left, int top) override;
  void Resize(int width, int height) override;
  void Present(const TBitmap32& surface, const TRect& rect) override;
  void Pump(TBackendEvents& events) override;
  std::uint64_t NowMs() override;

  // The child window's id; 0 while there is none.
  unsigned long Window() const { return window_; }

 private:
  struct TState;
  void Destroy();
  TState* state_;
  unsigned long window_ = 0;
};

}  // namespace tk
