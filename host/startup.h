#pragma once

#include "host/saver_window.h"
#include "platform/platform.h"

namespace vorlash {

// The program's entry once the platform is up: parse, read the settings,
// run one mode, and answer the exit code, which is always 0.
int SaverMain(Platform& platform, RendererFactory createRenderer);

}  // namespace vorlash
