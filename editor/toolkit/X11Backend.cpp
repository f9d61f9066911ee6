/*
 * Shows the form in a child X11 window of the host's and turns X events into the form's mouse, key
 * and expose calls. CreateChild opens the connection that the other calls share; Destroy, reached
 * from the destructor and from a failed CreateChild, closes it. The surface is not remembered: an
 * Expose goes to the form through Pump, and pixels reach the window only in Present. Guards may
 * nest, since a form handler run by Pump can call Present. Once Pump has read DestroyNotify, Move,
 * Resize and Present do nothing.
 */
#include "X11Backend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace tk {

namespace {

// The guards active on this thread, innermost first. Xlib calls the error handler on the
// thread that made the failing call, so our handler looks at its own thread's guards.
struct TErrorGuard;
thread_local TErrorGuard* innermost = nullptr;
// The handler that was installed before the outermost guard: the host's (or Xlib's
// default). An error of another connection, from any thread, goes there.
std::atomic<XErrorHandler> hostHandler{nullptr};

int OnXError(Display* display, XErrorEvent* event);

// Guards must end in the reverse order of their start, because each one puts back the innermost
// pointer and the handler that it found. Keep them as locals of a block.
struct TErrorGuard {
  Display* OwnDisplay;
  XErrorHandler Previous;
  TErrorGuard* Outer;
  int Errors = 0;

  explicit TErrorGuard(Display* display) : OwnDisplay(display), Previous(nullptr), Outer(innermost) {
    Previous = XSetErrorHandler(&OnXError);
    // A nested guard finds OnXError itself installed. Storing that would overwrite the host's
    // handler and leave other connections' errors with nowhere to go.
    if (Previous != &OnXError) hostHandler.store(Previous);
    innermost = this;
  }
  ~TErrorGuard() {
    // X errors arrive asynchronously. Without this round trip, the error of a request sent under
    // the guard could come in after the previous handler is back, and Xlib's default handler ends
    // the process.
    XSync(OwnDisplay, False);
    innermost = Outer;
    XSetErrorHandler(Previous);
  }
  // Flushes our requests and says whether any of them failed since the guard began.
  bool Failed() {
    // Errors is never reset, so after one failure each later call on the same guard returns true
    // as well.
    XSync(OwnDisplay, False);
    return Errors != 0;
  }
};

// Charges the error to the innermost guard of its connection and stops there: an outer guard's
// Failed does not see what failed inside a nested one.
int OnXError(Display* display, XErrorEvent* event) {
  for (TErrorGuard* guard = innermost; guard; guard = guard->Outer)
    if (guard->OwnDisplay == display) {
      ++guard->Errors;
      return 0;
    }
  XErrorHandler host = hostHandler.load();
  return host && host != &OnXError ? host(display, event) : 0;
}

// Returns 0 for a key the form has no use for, and Pump then drops the event.
int KeyFromSym(KeySym sym) {
  switch (sym) {
    case XK_Left: case XK_KP_Left: return VK_LEFT;
    case XK_Right: case XK_KP_Right: return VK_RIGHT;
    case XK_Up: case XK_KP_Up: return VK_UP;
    case XK_Down: case XK_KP_Down: return VK_DOWN;
    case XK_Home: case XK_KP_Home: return VK_HOME;
    case XK_End: case XK_KP_End: return VK_END;
    case XK_Prior: case XK_KP_Prior: return VK_PRIOR;
    case XK_Next: case XK_KP_Next: return VK_NEXT;
    default: return 0;
  }
}

// Leaves button unwritten when it returns false, so callers must test the result first. X numbers
// the middle button 2 and the right one 3.
bool ButtonOf(unsigned int x11, TMouseButton& button) {
  switch (x11) {
    case Button1: button = TMouseButton::Left; return true;
    case Button2: button = TMouseButton::Middle; return true;
    case Button3: button = TMouseButton::Right; return true;
    default: return false;  // wheel
  }
}

}  // namespace

struct TX11Backend::TState {
  std::string DisplayName;
  // Tells a given name from a null one; with null, XOpenDisplay gets null and picks the display
  // itself.
  bool HasName = false;
  Display* Connection = nullptr;
  GC Context = nullptr;
  Visual* WindowVisual = nullptr;
  int Depth = 0;
  int Width = 0;
  int Height = 0;
  bool Gone = false;  // the window was destroyed under us (with its parent)
};

TX11Backend::TX11Backend(const char* displayName) : state_(new TState) {
  if (displayName) {
    state_->DisplayName = displayName;
    state_->HasName = true;
  }
}

TX11Backend::~TX11Backend() {
  Destroy();
  delete state_;
}

void TX11Backend::Destroy() {
  TState& s = *state_;
  if (!s.Connection) return;
  {
    // The guard has a block of its own because its destructor still syncs on the connection, which
    // must happen before XCloseDisplay frees it.
    TErrorGuard guard(s.Connection);
    if (s.Context) XFreeGC(s.Connection, s.Context);
    if (window_ && !s.Gone) XDestroyWindow(s.Connection, window_);
  }
  XCloseDisplay(s.Connection);
  s.Connection = nullptr;
  s.Context = nullptr;
  window_ = 0;
}

bool TX11Backend::CreateChild(TNativeHandle parent, int width, int height) {
  TState& s = *state_;
  // An open connection marks a backend in use, so a second CreateChild fails and leaves the first
  // window alone.
  if (s.Connection || !parent) return false;
  s.Connection = XOpenDisplay(s.HasName ? s.DisplayName.c_str() : nullptr);
  if (!s.Connection) return false;
  auto parentId = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(parent));
  bool ok = false;
  {
    TErrorGuard guard(s.Connection);
    XWindowAttributes attributes{};
    // A parent id that does not exist fails here, with the error caught by the guard.
    Status found = XGetWindowAttributes(s.Connection, parentId, &attributes);
    // Present sends the surface's words unconverted, so a parent with another pixel layout is
    // refused here and not shown in wrong colours. Depth, visual and colormap are all taken from
    // the parent, which keeps them consistent with each other.
    if (found && !guard.Failed() && attributes.visual && attributes.visual->c_class == TrueColor &&
        (attributes.depth == 24 || attributes.depth == 32) && attributes.visual->red_mask == 0xFF0000 &&
        attributes.visual->green_mask == 0xFF00 && attributes.visual->blue_mask == 0xFF) {
      // The surface's 0xAARRGGBB words are this visual's pixels as they stand.
      s.WindowVisual = attributes.visual;
      s.Depth = attributes.depth;
      XSetWindowAttributes set{};
      // The button motion masks report movement only while a button is held, so plain hovering
      // queues no events. StructureNotifyMask brings the DestroyNotify that Pump relies on.
      set.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask | Button2MotionMask |
                       Button3MotionMask | KeyPressMask | StructureNotifyMask;
      // With no background the server does not clear exposed areas, which avoids a flash before
      // the form repaints.
      set.background_pixmap = None;
      set.border_pixel = 0;
      set.colormap = attributes.colormap;
      window_ = XCreateWindow(s.Connection, parentId, 0, 0, static_cast<unsigned>(std::max(width, 1)),
                              static_cast<unsigned>(std::max(height, 1)), 0, s.Depth, InputOutput, s.WindowVisual,
                              CWEventMask | CWBackPixmap | CWBorderPixel | CWColormap, &set);
      // Xlib makes up the window id on the client side, so it is nonzero even when the server
      // refuses the window. Only the round trip in Failed tells.
      if (window_ && !guard.Failed()) {
        s.Context = XCreateGC(s.Connection, window_, 0, nullptr);
        XMapWindow(s.Connection, window_);
        ok = s.Context && !guard.Failed();
      }
    }
  }
  // Runs after the guard's block, since Destroy closes the connection the guard syncs on. It also
  // frees whatever part was made before the failure.
  if (!ok) {
    Destroy();
    return false;
  }
  s.Width = width;
  s.Height = height;
  return true;
}

void TX11Backend::Move(int left, int top) {
  TState& s = *state_;
  if (!window_ || s.Gone) return;
  TErrorGuard guard(s.Connection);
  XMoveWindow(s.Connection, window_, left, top);
}

void TX11Backend::Resize(int width, int height) {
  TState& s = *state_;
  if (!window_ || s.Gone) return;
  TErrorGuard guard(s.Connection);
  // X rejects a window of zero width or height, hence the minimum of 1.
  XResizeWindow(s.Connection, window_, static_cast<unsigned>(std::max(width, 1)), static_cast<unsigned>(std::max(height, 1)));
  s.Width = width;
  s.Height = height;
}

void TX11Backend::Present(const TBitmap32& surface, const TRect& rect) {
  TState& s = *state_;
  if (!window_ || s.Gone) return;
  // Clipping to the surface keeps XPutImage within its pixels: on a 400 by 300 surface, a rect
  // from 350 to 450 across is cut to 350 to 400.
  TRect area = rect.Intersect({0, 0, surface.Width(), surface.Height()});
  if (area.Empty()) return;
  // The image borrows the surface's pixels; Xlib only reads them during XPutImage.
  XImage* image = XCreateImage(s.Connection, s.WindowVisual, static_cast<unsigned>(s.Depth), ZPixmap, 0,
                               const_cast<char*>(reinterpret_cast<const char*>(surface.Data())),
                               static_cast<unsigned>(surface.Width()), static_cast<unsigned>(surface.Height()), 32,
                               surface.Width() * 4);
  if (!image) return;
  {
    TErrorGuard guard(s.Connection);
    XPutImage(s.Connection, window_, s.Context, image, area.Left, area.Top, area.Left, area.Top,
              static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()));
  }
  // XDestroyImage frees the data pointer too, and these pixels belong to the surface.
  image->data = nullptr;
  XDestroyImage(image);
}

void TX11Backend::Pump(TBackendEvents& events) {
  TState& s = *state_;
  if (!s.Connection) return;
  TErrorGuard guard(s.Connection);
  // Drains all that has arrived, including events that come in while handlers run, and returns
  // without waiting when the queue is empty.
  while (XPending(s.Connection) > 0) {
    XEvent event;
    XNextEvent(s.Connection, &event);
    if (event.xany.window != window_) continue;
    TMouseButton button;
    switch (event.type) {
      case Expose:
        events.NativeExpose(Bounds(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height));
        break;
      case ButtonPress:
        if (!ButtonOf(event.xbutton.button, button)) break;
        events.NativeMouseDown(button, event.xbutton.x, event.xbutton.y);
        // Keys reach the window only once it has the focus; a click on a control that
        // takes keys is where a user gives it.
        if (!s.Gone && events.NativeWantsKeys())
          XSetInputFocus(s.Connection, window_, RevertToParent, event.xbutton.time);
        break;
      case ButtonRelease:
        if (ButtonOf(event.xbutton.button, button)) events.NativeMouseUp(button, event.xbutton.x, event.xbutton.y);
        break;
      case MotionNotify:
        events.NativeMouseMove(event.xmotion.x, event.xmotion.y);
        break;
      case KeyPress: {
        // Index 0 takes the key's unshifted symbol, so Shift and the other modifiers do not change
        // the result.
        int key = KeyFromSym(XLookupKeysym(&event.xkey, 0));
        if (key) events.NativeKeyDown(key);
        break;
      }
      case DestroyNotify:
        s.Gone = true;
        break;
      default:
        break;
    }
  }
}

// A steady clock does not jump when the system time is set. Its starting point is arbitrary, so
// only differences between two readings mean anything.
std::uint64_t TX11Backend::NowMs() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace tk
