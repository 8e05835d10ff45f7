/*
 * Names the jobs a start of the program can be given; SaverMain switches on them.
 */
#pragma once

#include <cstdint>

namespace vorlash {

enum RunMode : int32_t {
  NoMode = 0,
  Configure = 1,
  ChangePassword = 2,
  Preview = 3,
  FullScreen = 4,
};

}  // namespace vorlash
