#include "ArdourFixture.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace ardourtest {

namespace {

// Where Debian's package puts them; the Lua tool is the package's wrapper, which sets
// Ardour's library, data and configuration paths before it starts the interpreter.
const char* const kArdourLibrary = "/usr/lib/ardour7";
const char* const kScanner = "/usr/lib/ardour7/ardour-vst-scanner";
const char* const kLuaSession = "/usr/bin/ardour7-lua";

bool Executable(const char* path) { return access(path, X_OK) == 0; }

bool HostsRequired() {
  const char* required = std::getenv("MOLTREVANIC_REQUIRE_HOSTS");
  return required && *required && std::string(required) != "0";
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

TRunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int timeoutSeconds) {
  TRunResult result;
  std::vector<std::string> args = argv, env = environment;
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(126);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return result;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.TimedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd readable{fds[0], POLLIN, 0};
    int ready = poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.Output.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!result.TimedOut && WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  return result;
}

std::string PluginPath() {
  const char* path = std::getenv("MOLTREVANIC_PLUGIN");
  return path && *path ? path : MOLTREVANIC_PLUGIN;
}

std::string ScriptPath(const std::string& name) { return std::string(MOLTREVANIC_ARDOUR_SCRIPTS) + "/" + name; }

void ArdourTest::SetUp() {
  if (!Executable(kScanner) || !Executable(kLuaSession)) {
    std::string missing = std::string("Ardour 7 is not installed (") + kScanner + ", " + kLuaSession +
                          "; tools/deps.sh installs Debian's ardour package)";
    if (HostsRequired()) FAIL() << missing << ", and MOLTREVANIC_REQUIRE_HOSTS asks for it";
    GTEST_SKIP() << missing << ": not tested in Ardour";
  }
  std::string pattern = (fs::temp_directory_path() / "moltrevanic-ardour-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
  Root = pattern;
  // Ardour finds DSP scripts in the scripts folder of its configuration.
  fs::path scripts = fs::path(Root) / "config/ardour7/scripts";
  fs::create_directories(scripts);
  fs::create_directories(fs::path(Root) / "home");
  fs::create_directories(fs::path(Root) / "cache");
  fs::copy_file(ScriptPath("moltrevanic_probe.lua"), scripts / "moltrevanic_probe.lua");
}

void ArdourTest::TearDown() {
  if (!Root.empty()) {
    std::error_code ignored;
    fs::remove_all(Root, ignored);
  }
}

std::vector<std::string> ArdourTest::Environment() const {
  return {
      "PATH=/usr/bin:/bin",
      "HOME=" + Root + "/home",
      "XDG_CONFIG_HOME=" + Root + "/config",
      "XDG_CACHE_HOME=" + Root + "/cache",
      "XDG_DATA_HOME=" + Root + "/home/.local/share",
      // Ardour looks for Linux VST plug-ins here; the plug-in's own build folder.
      "LXVST_PATH=" + fs::path(PluginPath()).parent_path().string(),
      "LD_LIBRARY_PATH=" + std::string(kArdourLibrary),
      // Lua prints numbers with the locale's decimal point.
      "LC_ALL=C.UTF-8",
  };
}

TRunResult ArdourTest::Scan(int timeoutSeconds) {
  return RunProgram({kScanner, "-f", PluginPath()}, Environment(), timeoutSeconds);
}

TRunResult ArdourTest::RunSession(const std::string& script, const std::vector<std::string>& arguments,
                                  int timeoutSeconds) {
  std::vector<std::string> argv = {kLuaSession, ScriptPath(script)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv, Environment(), timeoutSeconds);
}

std::string ArdourTest::CachedScan() const {
  fs::path folder = fs::path(Root) / "cache/ardour7/vst";
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() != ".v2i") continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  return "";
}

}  // namespace ardourtest
