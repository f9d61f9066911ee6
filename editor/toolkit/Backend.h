// The native window under a form. A backend is the form's only link to the platform: it
// creates the child window, shows the form's pixels, hands over the queued input and tells
// the time. It is pumped from the form's ProcessMessages on the user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "Bitmap.h"
#include "Types.h"

namespace tk {

// X11: the window id; Windows: the HWND.
using TNativeHandle = void*;

// What a backend delivers while it is pumped; coordinates are the form's client pixels.
class TBackendEvents {
 public:
  virtual void NativeExpose(const TRect& rect) = 0;
  virtual void NativeMouseDown(TMouseButton button, int x, int y) = 0;
  virtual void NativeMouseMove(int x, int y) = 0;
  virtual void NativeMouseUp(TMouseButton button, int x, int y) = 0;
  virtual void NativeKeyDown(int key) = 0;
  // Whether a control of the form takes keys. A press gives the window the keyboard focus
  // only then: a click on a knob or a switch leaves the host's keys with the host.
  virtual bool NativeWantsKeys() const = 0;

 protected:
  ~TBackendEvents() = default;
};

class TBackend {
 public:
  virtual ~TBackend() = default;

  // Creates and shows a child of the parent window; false when that fails (the parent does
  // not exist, no display): the form then runs without a window of its own.
  virtual bool CreateChild(TNativeHandle parent, int width, int height) = 0;
  virtual void Move(int left, int top) = 0;
  virtual void Resize(int width, int height) = 0;
  // Shows the rectangle of the form's surface in the window.
  virtual void Present(const TBitmap32& surface, const TRect& rect) = 0;
  virtual void Pump(TBackendEvents& events) = 0;
  // A monotonic clock in milliseconds; the timers count on it.
  virtual std::uint64_t NowMs() = 0;
};

using TBackendFactory = std::unique_ptr<TBackend> (*)();

// The platform's own backend: X11 on Linux, Win32 on Windows; where the toolkit has no
// native backend, a headless one on the real clock, so forms run their timers but show
// nothing.
std::unique_ptr<TBackend> CreateNativeBackend();
// What forms created without an explicit backend use: CreateNativeBackend unless a test
// installed another factory. Returns the factory it replaces.
TBackendFactory SetBackendFactory(TBackendFactory factory);
std::unique_ptr<TBackend> CreateBackend();

}  // namespace tk
