#pragma once

#include "host/saver_window.h"

namespace vorlash {

// The kaleidoscope with its disc effect, behind the frame loop's interface.
FrameRenderer* CreateKaleidoFrameRenderer(int32_t width, int32_t height,
                                          GlFunctionLookup glFunctions);

// The same, its pacing aiming at targetFramesPerSecond instead of the
// renderer's own 30 (0 keeps that).
FrameRenderer* CreatePacedKaleidoFrameRenderer(int32_t width, int32_t height,
                                               GlFunctionLookup glFunctions,
                                               int32_t targetFramesPerSecond);

}  // namespace vorlash
