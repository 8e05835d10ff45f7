#include "host/config_dialog.h"

#include "host/settings.h"

namespace vorlash {

void RunConfiguration(Platform& platform, SaverState& state, NativeWindow owner) {
  // OK, even without touching the box, stores what it shows.
  platform.RunConfigDialog(owner, state.useMirrors != 0, [&](bool useMirrors) {
    state.useMirrors = useMirrors ? 1 : 0;
    return WriteSaverSettings(&state, platform.Settings());
  });
}

void ChangeSaverPassword(Platform& platform, NativeWindow owner) {
  if (PasswordChange* change = platform.PasswordChangeOrNull()) change->Change(owner);
}

}  // namespace vorlash
