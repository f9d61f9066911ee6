#include "Win32Backend.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>

namespace tk {

namespace {

// What a window message leaves for the next pump.
struct TQueuedInput {
  enum class TKind { Down, Move, Up, Key, Expose } Kind;
  TMouseButton Button = TMouseButton::Left;
  int X = 0, Y = 0;
  int Key = 0;
  TRect Area{};
};

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}

// Windows of this module; the class lives while any does. Two instances may open or close
// their editors on two threads at once, so the count and the class change together under
// one lock: a window is never made before its class is registered, and a class being
// unregistered is never counted as there.
SRWLOCK classLock = SRWLOCK_INIT;
int windowCount = 0;      // guarded by classLock
char className[64] = {};  // written under classLock before the first window of the class

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool RegisterOwnClass() {
  AcquireSRWLockExclusive(&classLock);
  bool registered = windowCount > 0;
  if (!registered) {
    // The module's address in the name keeps two copies of the DLL in one process apart.
    std::snprintf(className, sizeof className, "MoltrevanicEditor%p", static_cast<void*>(ThisModule()));
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = 0;  // no CS_DBLCLKS: the form tells double clicks apart itself
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = ThisModule();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    registered = RegisterClassExA(&windowClass) != 0;
  }
  if (registered) ++windowCount;
  ReleaseSRWLockExclusive(&classLock);
  return registered;
}

void UnregisterOwnClass() {
  AcquireSRWLockExclusive(&classLock);
  if (--windowCount == 0) UnregisterClassA(className, ThisModule());
  ReleaseSRWLockExclusive(&classLock);
}

// The keys that move a grid's current cell; the toolkit's key codes are the Windows ones.
int KeyOf(WPARAM key) {
  switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
      return static_cast<int>(key);
    default:
      return 0;
  }
}

}  // namespace

struct TWin32Backend::TState {
  HWND Window = nullptr;
  bool Registered = false;
  const TBitmap32* Surface = nullptr;  // the form's, from the last Present
  unsigned ButtonsDown = 0;
  std::deque<TQueuedInput> Queue;

  void Blit(HDC dc, const TRect& rect) const {
    if (!Surface) return;
    TRect area = rect.Intersect({0, 0, Surface->Width(), Surface->Height()});
    if (area.Empty()) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = Surface->Width();
    info.bmiHeader.biHeight = -Surface->Height();  // top-down rows, as the surface keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;  // 0xAARRGGBB words are a 32-bit DIB's B, G, R, x bytes
    info.bmiHeader.biCompression = BI_RGB;
    // With a top-down DIB the start scan and the source y count from the top row.
    SetDIBitsToDevice(dc, area.Left, area.Top, static_cast<DWORD>(area.Width()), static_cast<DWORD>(area.Height()),
                      area.Left, 0, static_cast<UINT>(area.Top), static_cast<UINT>(area.Height()),
                      Surface->Data() + static_cast<std::size_t>(area.Top) * static_cast<std::size_t>(Surface->Width()),
                      &info, DIB_RGB_COLORS);
  }

  void Press(TMouseButton button, LPARAM at) {
    if (ButtonsDown++ == 0) SetCapture(Window);  // a drag that leaves the window still ends
    Queue.push_back({TQueuedInput::TKind::Down, button, GET_X_LPARAM(at), GET_Y_LPARAM(at)});
  }
  void Release(TMouseButton button, LPARAM at) {
    Queue.push_back({TQueuedInput::TKind::Up, button, GET_X_LPARAM(at), GET_Y_LPARAM(at)});
    if (ButtonsDown > 0 && --ButtonsDown == 0) ReleaseCapture();
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Window, &paint);
        const RECT& r = paint.rcPaint;
        const TRect area{r.left, r.top, r.right, r.bottom};
        if (Surface)
          Blit(dc, area);
        else
          Queue.push_back({TQueuedInput::TKind::Expose, TMouseButton::Left, 0, 0, 0, area});  // not painted yet
        EndPaint(Window, &paint);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // the surface covers the whole window
      case WM_LBUTTONDOWN: Press(TMouseButton::Left, lParam); return 0;
      case WM_RBUTTONDOWN: Press(TMouseButton::Right, lParam); return 0;
      case WM_MBUTTONDOWN: Press(TMouseButton::Middle, lParam); return 0;
      case WM_LBUTTONUP: Release(TMouseButton::Left, lParam); return 0;
      case WM_RBUTTONUP: Release(TMouseButton::Right, lParam); return 0;
      case WM_MBUTTONUP: Release(TMouseButton::Middle, lParam); return 0;
      case WM_MOUSEMOVE:
        if (ButtonsDown) Queue.push_back({TQueuedInput::TKind::Move, TMouseButton::Left, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      case WM_CAPTURECHANGED:
        ButtonsDown = 0;  // another window took the mouse: the buttons count as released
        return 0;
      case WM_KEYDOWN:
        if (int key = KeyOf(wParam)) {
          Queue.push_back({TQueuedInput::TKind::Key, TMouseButton::Left, 0, 0, key});
          return 0;
        }
        break;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS;  // hosts that run editors in dialogs keep the arrows for us
      case WM_NCDESTROY: {
        // With the host's window gone first, ours goes with it. The default handling still
        // gets the window, to free what the system keeps for it.
        HWND window = Window;
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        Window = nullptr;
        return DefWindowProcA(window, message, wParam, lParam);
      }
      default:
        break;
    }
    return DefWindowProcA(Window, message, wParam, lParam);
  }
};

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* state = static_cast<TWin32Backend::TState*>(create->lpCreateParams);
    state->Window = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  auto* state = reinterpret_cast<TWin32Backend::TState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  return state ? state->Handle(message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TWin32Backend::TWin32Backend() : state_(new TState) {}

TWin32Backend::~TWin32Backend() {
  Destroy();
  delete state_;
}

TNativeHandle TWin32Backend::Window() const { return state_->Window; }

void TWin32Backend::Destroy() {
  TState& s = *state_;
  s.Surface = nullptr;
  if (s.Window) DestroyWindow(s.Window);
  s.Window = nullptr;
  if (s.Registered) UnregisterOwnClass();
  s.Registered = false;
}

bool TWin32Backend::CreateChild(TNativeHandle parent, int width, int height) {
  TState& s = *state_;
  auto parentWindow = static_cast<HWND>(parent);
  if (s.Registered || !parentWindow || !IsWindow(parentWindow)) return false;
  if (!RegisterOwnClass()) return false;
  s.Registered = true;
  CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, std::max(width, 1),
                  std::max(height, 1), parentWindow, nullptr, ThisModule(), &s);
  if (!s.Window) {
    Destroy();
    return false;
  }
  return true;
}

void TWin32Backend::Move(int left, int top) {
  if (state_->Window) SetWindowPos(state_->Window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Backend::Resize(int width, int height) {
  if (state_->Window)
    SetWindowPos(state_->Window, nullptr, 0, 0, std::max(width, 1), std::max(height, 1),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Backend::Present(const TBitmap32& surface, const TRect& rect) {
  TState& s = *state_;
  s.Surface = &surface;
  if (!s.Window) return;
  if (HDC dc = GetDC(s.Window)) {
    s.Blit(dc, rect);
    ReleaseDC(s.Window, dc);
  }
}

void TWin32Backend::Pump(TBackendEvents& events) {
  TState& s = *state_;
  while (!s.Queue.empty()) {
    TQueuedInput input = s.Queue.front();
    s.Queue.pop_front();
    switch (input.Kind) {
      case TQueuedInput::TKind::Down:
        events.NativeMouseDown(input.Button, input.X, input.Y);
        // Keys reach the window once a click on a control that takes keys gives it the focus.
        if (s.Window && events.NativeWantsKeys()) SetFocus(s.Window);
        break;
      case TQueuedInput::TKind::Move: events.NativeMouseMove(input.X, input.Y); break;
      case TQueuedInput::TKind::Up: events.NativeMouseUp(input.Button, input.X, input.Y); break;
      case TQueuedInput::TKind::Key: events.NativeKeyDown(input.Key); break;
      case TQueuedInput::TKind::Expose: events.NativeExpose(input.Area); break;
    }
  }
}

std::uint64_t TWin32Backend::NowMs() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace tk
