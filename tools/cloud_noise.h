// "JPEG_CLOUDS_MASK": soft, many-scale clouds, 1024 x 256, seamless in
// both directions.
#pragma once

#include "tools/grey_image.h"

namespace vorlash::tools {

constexpr int kCloudsWidth = 1024;
constexpr int kCloudsHeight = 256;

GreyImage DrawCloudsMask();

}  // namespace vorlash::tools
