// "LOGO_MASK": the wordmark VORLASH in bold white capitals on black, 512 x 32.
#pragma once

#include "tools/grey_image.h"

namespace vorlash::tools {

constexpr int kLogoWidth = 512;
constexpr int kLogoHeight = 32;
// The lettering fills exactly this box (inclusive pixel bounds).
constexpr int kLogoLeft = 46;
constexpr int kLogoRight = 508;
constexpr int kLogoTop = 4;
constexpr int kLogoBottom = 28;

GreyImage DrawLogoMask();

}  // namespace vorlash::tools
