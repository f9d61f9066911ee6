/*
 * Opens the plug-in's editor through the dispatcher, either in a window on a private X server or
 * with a handle that names no window. The server, the connection and the window sit in one static
 * object behind Shared; whichever of HostWindowReady, OpenEditor or WindowsInHostWindow needs it
 * first builds it. The Windows versions answer as if that setup had failed. CheckEditorMirror
 * stands apart from the windows and compares the editor's and the effect's parameter values
 * directly.
 */
#include "EditorHost.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../../editor/APluginEditor.h"
#include "uPlugin.h"

#if !defined(_WIN32)
// After the headers whose names Xlib's macros would clash with.
#include "Xvfb.h"
#endif

namespace reliability {

namespace {

// An X window id that no client is given (the last of client 31's range), or a handle
// that names no Windows window.
void* const kMissingWindow = reinterpret_cast<void*>(std::uintptr_t{0x3FFFFFF});

#if !defined(_WIN32)

// The server, the test's own connection to it (the host's) and the host's window on it.
struct TestDisplay {
  // The destructor closes the connection in its body, before members are destroyed, so the server
  // outlives its client.
  std::unique_ptr<xtest::TXvfb> server;
  Display* connection = nullptr;
  ::Window window = 0;
  // Stays empty only when Start reached the window's creation.
  std::string why;

  TestDisplay() {
    Start();
    if (!why.empty()) std::fprintf(stderr, "no host's window, the editor opens without one: %s\n", why.c_str());
  }
  ~TestDisplay() {
    if (connection) XCloseDisplay(connection);
  }

  // Each early return leaves `window` at 0, the value HostWindowReady takes as no window.
  void Start() {
    const std::string program = xtest::FindProgram("Xvfb");
    if (program.empty()) {
      why = "Xvfb is not installed (tools/deps.sh installs it)";
      return;
    }
    server = std::make_unique<xtest::TXvfb>(program, "640x560x24");
    if (server->Name().empty()) {
      why = "Xvfb did not start";
      return;
    }
    // The final 1 replaces a $DISPLAY inherited from the user's session, which the editor would
    // otherwise connect to.
    setenv("DISPLAY", server->Name().c_str(), 1);
    connection = XOpenDisplay(server->Name().c_str());
    if (!connection) {
      why = "no connection to the X server " + server->Name();
      return;
    }
    window = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 513, 502, 0, 0, 0);
    XMapWindow(connection, window);
    // Waits until the server has handled both requests. Left in this connection's buffer, they
    // could arrive after the editor, on a connection of its own, names the window.
    XSync(connection, False);
  }
};

TestDisplay& Shared() {
  static TestDisplay display;
  return display;
}

// $DISPLAY unset for as long as it lives.
class NoDisplayScope {
 public:
  NoDisplayScope() {
    const char* value = std::getenv("DISPLAY");
    // Copied, since unsetenv may invalidate getenv's pointer. A null saved_ means the variable was
    // unset, which differs from set but empty.
    if (value) saved_ = std::make_unique<std::string>(value);
    unsetenv("DISPLAY");
  }
  ~NoDisplayScope() {
    if (saved_) setenv("DISPLAY", saved_->c_str(), 1);
  }
  NoDisplayScope(const NoDisplayScope&) = delete;
  NoDisplayScope& operator=(const NoDisplayScope&) = delete;

 private:
  std::unique_ptr<std::string> saved_;
};

#endif

}  // namespace

#if !defined(_WIN32)

bool HostWindowReady(std::string* why) {
  const TestDisplay& display = Shared();
  if (why) *why = display.why;
  return display.window != 0;
}

VstIntPtr OpenEditor(mhost::Host& host, EditorParent parent) {
  if (parent == EditorParent::NoDisplay) {
    // Destroyed after the return expression is evaluated, so the whole dispatcher call runs
    // without the variable.
    NoDisplayScope noDisplay;
    return host.Dispatch(effEditOpen, 0, 0, kMissingWindow);
  }
  void* handle = kMissingWindow;
  if (parent == EditorParent::HostWindow && HostWindowReady())
    handle = reinterpret_cast<void*>(std::uintptr_t{Shared().window});
  return host.Dispatch(effEditOpen, 0, 0, handle);
}

int WindowsInHostWindow() {
  if (!HostWindowReady()) return -1;
  TestDisplay& display = Shared();
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // Counts direct children only. Xlib allocates the list and leaves it null when there are none.
  if (!XQueryTree(display.connection, display.window, &root, &parent, &children, &count)) return -1;
  if (children) XFree(children);
  return static_cast<int>(count);
}

#else

bool HostWindowReady(std::string* why) {
  static const std::string reason = [] {
    std::string text = "the Windows tests run under Wine without a display, where no window can be made";
    std::fprintf(stderr, "no host's window, the editor opens without one: %s\n", text.c_str());
    return text;
  }();
  if (why) *why = reason;
  return false;
}

VstIntPtr OpenEditor(mhost::Host& host, EditorParent) { return host.Dispatch(effEditOpen, 0, 0, kMissingWindow); }

int WindowsInHostWindow() { return -1; }

#endif

std::string CheckEditorMirror(const mhost::Host& host) {
  // The void pointer goes back to AudioEffect first, as the base class stored it; a direct cast to
  // APlugin would skip any pointer adjustment.
  const auto& plugin = *static_cast<const APlugin*>(static_cast<AudioEffect*>(host.Effect()->object));
  const auto* bridge = static_cast<const APluginEditor*>(plugin.getEditor());
  if (!bridge || !bridge->Window) return "";
  for (int k = 0; k < kNumParams; ++k) {
    const float shown = bridge->Mirror[k].load(), held = plugin.Parameters[k].load();
    // Exact comparison, as one is a copy of the other; a NaN on either side counts as a
    // difference.
    if (shown != held)
      return "parameter " + std::to_string(k) + ": the editor shows " + std::to_string(shown) + ", the effect holds " +
             std::to_string(held);
  }
  return "";
}

}  // namespace reliability
