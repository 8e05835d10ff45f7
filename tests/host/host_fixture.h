// A saver window of the host around a recording fake platform.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/saver_state.h"
#include "host/saver_window.h"
#include "tests/host/fake_platform.h"

namespace vorlash::testing {

class HostTest : public ::testing::Test {
 protected:
  // A surface of the mode, set up and with the log cleared.
  SaverWindow& Open(RunMode mode) {
    window = std::make_unique<SaverWindow>(platform, state, mode);
    EXPECT_TRUE(window->Open(mode == Preview ? 77 : kNoWindow));
    platform.log.clear();
    return *window;
  }

  // One event as the frame loop hands it over when nothing else is
  // pending: handled, then the close it asked for, if any.
  bool Deliver(const Event& event) { return window->HandleEvent(event) && window->RunPostedClose(); }

  FakePlatform platform;
  SaverState state;
  std::unique_ptr<SaverWindow> window;
};

}  // namespace vorlash::testing
