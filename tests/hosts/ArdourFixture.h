// Ardour 7 from Debian's `ardour` package, run as a separate program against the built
// plug-in. Every test gets fresh home, configuration and cache folders, so no scan result,
// blacklist or setting of an earlier run (or of the user's own Ardour) leaks in, and runs
// Ardour without a display (the editor's test adds an X server of its own).
//
// Without Ardour installed the tests skip, unless MOLTREVANIC_REQUIRE_HOSTS is set (as
// tools/test.sh sets it): then a missing host is a failure.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ardourtest {

struct TRunResult {
  int ExitCode = -1;  // -1 when it did not exit by itself (killed at its time limit, or a signal)
  bool TimedOut = false;
  std::string Output;  // standard output and error, interleaved
};

// A program started with exactly the environment given, no shell between, its standard
// input empty and its output and errors going to a file of its own (so that it never waits
// for the test to read them). Killed when the object goes, or the test program.
class TChildProcess {
 public:
  TChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Started() const { return pid_ > 0 || exited_; }
  // Whether the program still runs (it may have ended since the last look).
  bool Running();
  // Waits until the program ends or the time is up; true when it has ended.
  bool Wait(double seconds);
  void Kill();
  // The exit code; -1 while it runs, when it was killed or ended by a signal.
  int ExitCode() const { return exitCode_; }
  // What the program printed so far.
  std::string Output() const;

 private:
  void Reap(int options);
  int pid_ = -1;
  int output_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
};

// Runs a program to its end with exactly the environment given; killed when it outlives
// the limit.
TRunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int timeoutSeconds);

std::string PluginPath();
std::string ScriptPath(const std::string& name);

class ArdourTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The Debian package's plug-in scanner: it loads the binary in a process of its own and
  // writes what it found to its cache. -f scans even when a cache entry exists.
  TRunResult Scan(int timeoutSeconds = 60);
  // Ardour's Lua session tool with a script from tests/hosts/ardour/ and its arguments.
  TRunResult RunSession(const std::string& script, const std::vector<std::string>& arguments, int timeoutSeconds);

  // The scan result that Scan() left in the cache, as text; empty when there is none.
  std::string CachedScan() const;

  // Fails the test when the hosts are required, skips it otherwise: call from SetUp, then
  // return when the test is skipped or failed.
  void Missing(const std::string& what);

  std::string Root;  // the test's own folder: home, config, cache, sessions
  std::vector<std::string> Environment() const;
};

}  // namespace ardourtest
