#include "host/startup.h"

#include <new>

#include "host/command_line.h"
#include "host/config_dialog.h"
#include "host/run_mode.h"
#include "host/saver_state.h"
#include "host/settings.h"

namespace vorlash {

RunMode g_runMode = NoMode;
SaverState* g_saverState = nullptr;
Platform* g_platform = nullptr;

int SaverMain(Platform& platform, int showCommand, RendererFactory createRenderer) {
  g_platform = &platform;
  const ParsedCommandLine parsed = ParseCommandLine(platform.FullCommandLine(), platform);
  g_runMode = parsed.mode;

  g_saverState = new (std::nothrow) SaverState();
  if (!g_saverState) return 0;
  g_saverState->window = kNoWindow;
  g_saverState->closeRequested = 0;

  ReadSystemSettings(g_saverState, platform.Settings());
  ReadSaverSettings(g_saverState, platform.Settings());

  switch (g_runMode) {
    case ChangePassword:
      ChangeSaverPassword(parsed.window);
      break;
    case Configure:
      platform.RunConfigDialog(parsed.window, &ConfigDialogProc);
      break;
    case Preview:
    case FullScreen:
      RunSaverWindow(platform, parsed.window, showCommand, createRenderer);
      break;
    case NoMode:
      break;
  }

  delete g_saverState;
  g_saverState = nullptr;
  return 0;
}

}  // namespace vorlash
