// Ardour 7 from Debian's `ardour` package, run as a separate program against the built
// plug-in. Every test gets fresh home, configuration and cache folders, so no scan result,
// blacklist or setting of an earlier run (or of the user's own Ardour) leaks in, and runs
// Ardour without a display.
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

// Runs a program with exactly the environment given, no shell between; killed when it
// outlives the limit or the test program.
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

  std::string Root;  // the test's own folder: home, config, cache, sessions
  std::vector<std::string> Environment() const;
};

}  // namespace ardourtest
