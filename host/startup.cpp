/*
 * Turns the command line into one run: it loads both groups of settings, then passes control to
 * the password change, the dialog or the saver's surface, as the parsed mode says.
 */
#include "host/startup.h"

#include "host/command_line.h"
#include "host/config_dialog.h"
#include "host/saver_state.h"
#include "host/settings.h"

namespace vorlash {

int SaverMain(Platform& platform, RendererFactory createRenderer, const RunOverrides& overrides) {
  const ParsedCommandLine parsed = ParseCommandLine(platform.FullCommandLine(), platform);

  SaverState state;
  ReadSystemSettings(&state, platform.Settings());
  ReadSaverSettings(&state, platform.Settings());

  switch (parsed.mode) {
    case ChangePassword:
      ChangeSaverPassword(platform, parsed.window);
      break;
    case Configure:
      RunConfiguration(platform, state, parsed.window);
      break;
    case Preview:
    case FullScreen:
      if (overrides.mirrors >= 0) state.useMirrors = overrides.mirrors;
      // Run returns only when the saver has ended, so the local state, which the window holds by
      // reference, outlives its use.
      SaverWindow(platform, state, parsed.mode).Run(parsed.window, createRenderer);
      break;
    case NoMode:
      break;
  }
  return 0;
}

}  // namespace vorlash
