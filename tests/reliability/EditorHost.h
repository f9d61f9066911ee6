// The editor as a host opens it, through the dispatcher, for the reliability tests.
//
// On Linux the host's window is a top-level window on an X server of the test's own (Xvfb),
// started on first use for the rest of the process, with $DISPLAY naming it from then on so
// that the editor's own connection reaches it. Where there is no Xvfb, and under Wine (the
// Windows tests run without a display, and Wine makes no window there), there is no host's
// window: the editor then opens in a window handle that names none, and stays without a
// window of its own.
#pragma once

#include <string>

#include "PluginHost.h"

namespace reliability {

// Open, idle and close cycles a test runs. Each open builds and paints the window from its
// pictures; under the thread sanitizer that takes about twenty times as long, so fewer
// there. Under Wine there is no window, no sanitizer and no count of files or allocations
// to watch: a few cycles show that the bridge works there.
#if defined(__SANITIZE_THREAD__) || defined(_WIN32)
inline constexpr int kEditorCycles = 25;
#else
inline constexpr int kEditorCycles = 200;
#endif

// Where the host asks the editor to open.
enum class EditorParent {
  HostWindow,     // the host's window
  MissingWindow,  // a window handle that names no window
  NoDisplay,      // no display at all ($DISPLAY unset): only while no other thread runs
};

// Starts the X server and makes the host's window, once; false (and why) when there is none.
// Call it before starting other threads: it sets $DISPLAY.
bool HostWindowReady(std::string* why = nullptr);

// effEditOpen in that parent; HostWindow without a host's window is MissingWindow.
VstIntPtr OpenEditor(mhost::Host& host, EditorParent parent);

// Windows inside the host's window (the editor's, while open); -1 without a host's window.
int WindowsInHostWindow();

// "" when the editor is closed, or when its copy of the parameters (the bridge's mirror,
// which update fills) holds every value the effect holds; otherwise the first that differs.
std::string CheckEditorMirror(const mhost::Host& host);

}  // namespace reliability
