// The host's editor mode, as a Linux host runs a plug-in's editor: a top-level X11 window
// of its own, effEditOpen with that window's id, the size from effEditGetRect, effEditIdle
// about 30 times a second on the same thread, and the demo phrase played meanwhile by an
// audio thread of the host's.
#pragma once

#include "PluginHost.h"

namespace mhost {

struct EditorOptions {
  // Ends after this many seconds; 0: only when the window is closed, on SIGINT or SIGTERM,
  // or on the line "quit" at the standard input. The line "close" closes the editor
  // (effEditClose) and leaves the empty window.
  double Seconds = 0;
};

// Runs until one of the ends above; answers the process's exit status. Not available where
// the host has no X11 (Windows): it then says so and answers 1.
int RunEditor(Host& host, const EditorOptions& options);

}  // namespace mhost
