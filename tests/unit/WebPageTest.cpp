// The about panel's link: the address from the build setting, and the opener started
// directly with the address as its one argument.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "WebPage.h"

TEST(WebPageTest, AddressIsAWebAddress) {
  const std::string address = kWebAddress;
  EXPECT_TRUE(address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0) << address;
}

#ifndef _WIN32
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A directory first on PATH holding a stand-in xdg-open that records its arguments, one per
// line after their count.
class StubOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/moltrevanic-opener-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const auto stub = dir_ / "xdg-open";
    std::ofstream(stub) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$0.part\"\nmv \"$0.part\" \"$0.args\"\n";
    std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  // What the stub recorded, once it has run.
  std::string Recorded() {
    const auto args = dir_ / "xdg-open.args";
    for (int i = 0; i < 500 && !std::filesystem::exists(args); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadFile(args);
  }

  std::filesystem::path dir_;
  std::string oldPath_;
};

TEST_F(StubOpener, AddressReachesTheOpenerAsOneArgumentWithoutAShell) {
  const std::string address = "https://example.org/a b;touch " + dir_.string() + "/shell-ran;$(touch " +
                              dir_.string() + "/shell-ran)`touch " + dir_.string() + "/shell-ran`";
  ASSERT_TRUE(OpenWebPage(address.c_str()));
  EXPECT_EQ(Recorded(), "1\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "shell-ran"));
}

TEST_F(StubOpener, MissingOpenerIsNoError) {
  setenv("PATH", dir_.string().c_str(), 1);
  std::filesystem::remove(dir_ / "xdg-open");
  EXPECT_FALSE(OpenWebPage("https://example.org/"));
}

}  // namespace
#endif
