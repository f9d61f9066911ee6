// A host around the built plug-in. MOLTREVANIC_PLUGIN in the environment picks another binary.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "PluginHost.h"

inline std::string PluginPath() {
  const char* path = std::getenv("MOLTREVANIC_PLUGIN");
  return path && *path ? path : MOLTREVANIC_PLUGIN;
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<mhost::Host>(PluginPath());
    ASSERT_TRUE(host->Loaded()) << host->LoadError();
    ASSERT_TRUE(host->Create());
  }

  std::unique_ptr<mhost::Host> host;
};
