// Sets up the process-wide host state around a fake platform.
#pragma once

#include <gtest/gtest.h>

#include "host/run_mode.h"
#include "host/saver_state.h"
#include "tests/host/fake_platform.h"

namespace vorlash::testing {

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_platform = &platform;
    g_saverState = &state;
    g_runMode = FullScreen;
  }
  void TearDown() override {
    g_platform = nullptr;
    g_saverState = nullptr;
    g_runMode = NoMode;
  }

  FakePlatform platform;
  SaverState state;
};

}  // namespace vorlash::testing
