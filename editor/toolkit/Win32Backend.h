// The Windows backend: the form's window as a child of the host's HWND, under a window class
// of the module's own, registered with the first window and unregistered with the last (the
// instances of the plug-in in one host share the DLL and so the class).
//
// The host's message loop dispatches the window's messages on the user-interface thread.
// Paint requests are answered at once from the form's surface; mouse and key messages are
// queued and handed to the form when it is pumped (the host's editor idle), like the X11
// backend's events, so no handler runs inside the host's dispatch and no Windows timer is
// needed.
#pragma once

#include "Backend.h"

namespace tk {

class TWin32Backend : public TBackend {
 public:
  TWin32Backend();
  ~TWin32Backend() override;
  TWin32Backend(const TWin32Backend&) = delete;
  TWin32Backend& operator=(const TWin32Backend&) = delete;

  bool CreateChild(TNativeHandle parent, int width, int height) override;
  void Move(int left, int top) override;
  void Resize(int width, int height) override;
  void Present(const TBitmap32& surface, const TRect& rect) override;
  void Pump(TBackendEvents& events) override;
  std::uint64_t NowMs() override;

  // The child window; null while there is none.
  TNativeHandle Window() const;

  struct TState;

 private:
  void Destroy();
  TState* state_;
};

}  // namespace tk
