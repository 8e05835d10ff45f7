// The host's settings rules on one settings file, for the tests that need
// another process: one run as another user, or one whose file Wine's regedit
// exports and imports.
//   vorlash_settings_tool FILE        prints "UseMirrors" as the host reads it
//   vorlash_settings_tool FILE 0|1    stores it as the dialog's OK does; on
//                                     failure prints the store's reason, exit 1
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/saver_state.h"
#include "host/settings.h"
#include "platform/linux/settings/reg_file_settings_store.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s FILE [0|1]\n", argv[0]);
    return 2;
  }
  vorlash::RegFileSettingsStore store(argv[1]);
  vorlash::SaverState state;
  if (argc == 2) {
    vorlash::ReadSaverSettings(&state, store);
    std::printf("%d\n", static_cast<int>(state.useMirrors));
    return 0;
  }
  state.useMirrors = std::atoi(argv[2]);
  if (!vorlash::WriteSaverSettings(&state, store)) {
    std::printf("%s\n", store.LastFailure().c_str());
    return 1;
  }
  return 0;
}
