/*
 * Starts programs as child processes, collects their exit code and output, and builds on that a
 * test fixture that runs Ardour's scanner and Lua tool in a temporary folder. RunProgram creates a
 * TChildProcess, waits up to a limit, kills what is left and only then reads the result. Scan and
 * RunSession go through it with the environment built from Root, so SetUp must have filled Root
 * first. Scan leaves its result under Root, where CachedScan reads it until TearDown deletes the
 * folder.
 */
#include "ArdourFixture.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace ardourtest {

namespace {

// Where Debian's package puts them; the Lua tool is the package's wrapper, which sets
// Ardour's library, data and configuration paths before it starts the interpreter.
const char* const kArdourLibrary = "/usr/lib/ardour7";
const char* const kScanner = "/usr/lib/ardour7/ardour-vst-scanner";
const char* const kLuaSession = "/usr/bin/ardour7-lua";

bool Executable(const char* path) { return access(path, X_OK) == 0; }

// Unset, empty and exactly "0" mean no; any other value, even "false", means yes.
bool HostsRequired() {
  const char* required = std::getenv("MOLTREVANIC_REQUIRE_HOSTS");
  return required && *required && std::string(required) != "0";
}

// The pointers refer to the strings' own buffers, so the vector must outlive them unchanged. The
// closing null is the end marker that execve needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

TChildProcess::TChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  // Copied and converted before the fork, because allocating memory in the child is not
  // async-signal-safe.
  std::vector<std::string> args = argv, env = environment;
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  // Close-on-exec drops this descriptor in the new program, but the dup2 copies on 1 and 2 do not
  // inherit the flag and stay open.
  output_ = memfd_create("output", MFD_CLOEXEC);
  if (output_ < 0) return;
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come; a changed parent id
    // reveals that.
    if (getppid() != parent) _exit(126);
    dup2(output_, 1);
    dup2(output_, 2);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    execve(argp[0], argp.data(), envp.data());
    // Reached only when execve fails. The fork itself worked, so Started() is still true and the
    // failure shows as exit code 127.
    _exit(127);
  }
}

TChildProcess::~TChildProcess() {
  Kill();
  if (output_ >= 0) close(output_);
}

// With WNOHANG this only looks, and waitpid gives 0 while the child runs; with 0 it blocks until
// the end. Clearing pid_ after reaping keeps a later Kill from signalling a process that has
// reused the number.
void TChildProcess::Reap(int options) {
  if (pid_ <= 0) return;
  int status = 0;
  pid_t done;
  while ((done = waitpid(pid_, &status, options)) < 0 && errno == EINTR) {
  }
  if (done != pid_) return;
  pid_ = -1;
  exited_ = true;
  if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
}

bool TChildProcess::Running() {
  Reap(WNOHANG);
  return pid_ > 0;
}

bool TChildProcess::Wait(double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Does nothing once the child is reaped, so RunProgram can call it after a successful Wait without
// losing the exit code.
void TChildProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  Reap(0);
  exitCode_ = -1;
}

std::string TChildProcess::Output() const {
  std::string text;
  char buffer[4096];
  ssize_t n;
  // pread leaves the file offset alone. The child writes at that same shared offset, so moving it
  // here would misplace its further output.
  for (off_t at = 0; (n = pread(output_, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

TRunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int timeoutSeconds) {
  TRunResult result;
  TChildProcess program(argv, environment);
  if (!program.Started()) return result;
  result.TimedOut = !program.Wait(timeoutSeconds);
  program.Kill();
  result.ExitCode = program.ExitCode();
  result.Output = program.Output();
  return result;
}

std::string PluginPath() {
  const char* path = std::getenv("MOLTREVANIC_PLUGIN");
  return path && *path ? path : MOLTREVANIC_PLUGIN;
}

std::string ScriptPath(const std::string& name) { return std::string(MOLTREVANIC_ARDOUR_SCRIPTS) + "/" + name; }

void ArdourTest::Missing(const std::string& what) {
  if (HostsRequired()) FAIL() << what << ", and MOLTREVANIC_REQUIRE_HOSTS asks for it";
  GTEST_SKIP() << what << ": not tested in Ardour";
}

void ArdourTest::SetUp() {
  if (!Executable(kScanner) || !Executable(kLuaSession)) {
    return Missing(std::string("Ardour 7 is not installed (") + kScanner + ", " + kLuaSession +
                   "; tools/deps.sh installs Debian's ardour package)");
  }
  // mkdtemp replaces the X's in place. Root is set only after it succeeds, so TearDown has nothing
  // to delete otherwise.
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
  // Each element reaches the script as one argument, spaces included: "speed=5x Speed" is not
  // split.
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv, Environment(), timeoutSeconds);
}

std::string ArdourTest::CachedScan() const {
  fs::path folder = fs::path(Root) / "cache/ardour7/vst";
  std::error_code error;
  // With the error code, a folder that does not exist gives an empty loop instead of an exception,
  // and the result is empty text.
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
