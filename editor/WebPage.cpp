#include "WebPage.h"

#include "WebAddress.h"

const char* const kWebAddress = MOLTREVANIC_WEB_ADDRESS;

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

bool OpenWebPage(const char* address) {
  // Above 32 is success; the answer is not reported further.
  return reinterpret_cast<INT_PTR>(ShellExecuteA(GetDesktopWindow(), "open", address, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

#else
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>

extern char** environ;

namespace {

// Openers started and not yet reaped. They are reaped without waiting whenever another one
// starts, so a host never gathers more than a handful of finished ones.
constexpr int kMaxOpeners = 8;
pid_t openers[kMaxOpeners] = {};

void ReapFinishedOpeners() {
  for (pid_t& pid : openers)
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) pid = 0;
}

bool SpawnProgram(const char* const argv[]) {
  ReapFinishedOpeners();
  pid_t* slot = nullptr;
  for (pid_t& pid : openers)
    if (pid == 0) slot = &pid;
  if (!slot) return false;  // eight browsers still starting: one more click changes nothing
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  *slot = pid;
  return true;
}

std::atomic<TProgramStarter> starter{&SpawnProgram};

}  // namespace

bool OpenWebPage(const char* address) {
  const char* const argv[] = {"xdg-open", address, nullptr};
  return starter.load()(argv);
}

TProgramStarter SetProgramStarter(TProgramStarter replacement) {
  return starter.exchange(replacement ? replacement : &SpawnProgram);
}
#endif
