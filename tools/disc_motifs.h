// "JPEG_DISCS_MASK": eight 64 x 64 disc motifs side by side, 512 x 64.
#pragma once

#include "tools/grey_image.h"

namespace vorlash::tools {

constexpr int kDiscCellSize = 64;
constexpr int kDiscCellCount = 8;

// The mean grey each cell is tuned to, left to right.
extern const double kDiscCellMeans[kDiscCellCount];

GreyImage DrawDiscsMask();

}  // namespace vorlash::tools
