// A private X server for tests: Xvfb on a display number that it picks itself
// (-displayfd), stopped with the test. Tests that need a real X11 window skip when Xvfb is
// not installed (tools/deps.sh installs it). Include it after the headers whose names
// Xlib's macros (None, Bool, Expose) would clash with.
#pragma once

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

extern char** environ;

namespace xtest {

// The program's path on PATH; empty when there is none.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

class TXvfb {
 public:
  // screen: width x height x depth, as Xvfb's -screen takes it.
  TXvfb(const std::string& program, const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                          nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~TXvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;
  // The display name, as ":N"; empty when the server did not start.
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A test with an X server of its own and a connection to it that stands for the host's,
// whose error handler counts the errors that reach it.
class TXServerTest : public ::testing::Test {
 protected:
  // Call from SetUp, then return when the test is skipped or failed.
  void StartServer(const std::string& screen) {
    std::string program = FindProgram("Xvfb");
    if (program.empty()) GTEST_SKIP() << "Xvfb is not installed (tools/deps.sh installs it): no real X11 window tested";
    Server = std::make_unique<TXvfb>(program, screen);
    ASSERT_FALSE(Server->Name().empty()) << "Xvfb did not start";
    Host = XOpenDisplay(Server->Name().c_str());
    ASSERT_NE(Host, nullptr) << Server->Name();
    hostErrors = 0;
    PreviousHandler = XSetErrorHandler(&CountError);
  }
  bool Started() { return Host && !IsSkipped() && !HasFatalFailure(); }
  void TearDown() override {
    if (Host) {
      XSetErrorHandler(PreviousHandler);
      XCloseDisplay(Host);
    }
  }

  static int CountError(Display*, XErrorEvent*) {
    ++hostErrors;
    return 0;
  }
  static inline int hostErrors = 0;

  std::unique_ptr<TXvfb> Server;
  Display* Host = nullptr;
  XErrorHandler PreviousHandler = nullptr;
};

}  // namespace xtest
