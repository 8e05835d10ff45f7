#pragma once

#include "host/saver_window.h"
#include "platform/platform.h"

namespace vorlash {

// What a platform's own command line may change for one run.
struct RunOverrides {
  // -1: as stored; 0 or 1: "UseMirrors" while drawing, never stored.
  int mirrors = -1;
};

// The program's entry once the platform is up: parse, read the settings,
// run one mode, and answer the exit code, which is always 0.
int SaverMain(Platform& platform, RendererFactory createRenderer,
              const RunOverrides& overrides = RunOverrides());

}  // namespace vorlash
