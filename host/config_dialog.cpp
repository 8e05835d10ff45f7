#include "host/config_dialog.h"

#include "host/settings.h"

namespace vorlash {

void RunConfiguration(Platform& platform, SaverState& state, NativeWindow owner) {
  const std::optional<bool> choice = platform.RunConfigDialog(owner, state.useMirrors != 0);
  if (!choice) return;
  // OK without touching the box stores what it showed.
  state.useMirrors = *choice ? 1 : 0;
  WriteSaverSettings(&state, platform.Settings());
}

void ChangeSaverPassword(Platform& platform, NativeWindow owner) {
  if (PasswordChange* change = platform.PasswordChangeOrNull()) change->Change(owner);
}

}  // namespace vorlash
