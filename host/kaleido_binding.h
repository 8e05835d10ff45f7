#pragma once

#include "host/saver_window.h"

namespace vorlash {

// The kaleidoscope with its disc effect, behind the frame loop's interface.
FrameRenderer* CreateKaleidoFrameRenderer(int32_t width, int32_t height,
                                          GlFunctionLookup glFunctions);

}  // namespace vorlash
