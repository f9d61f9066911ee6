// The maker's web page, opened in the user's default browser.
#pragma once

// The address: a build setting (MOLTREVANIC_WEB_ADDRESS), always an http or https address.
extern const char* const kWebAddress;

// Starts the platform's opener for the address and returns at once; true when it started.
// Windows: the shell's "open" operation. Elsewhere: xdg-open with the address as its one
// argument, started directly (never through a shell) and never waited for.
bool OpenWebPage(const char* address);

#ifndef _WIN32
// How the opener is started: argv is {program, argument, nullptr}. Tests put a double here;
// null restores the real one. Returns the one it replaces.
using TProgramStarter = bool (*)(const char* const argv[]);
TProgramStarter SetProgramStarter(TProgramStarter starter);
#endif
