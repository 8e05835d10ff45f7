// SIGTERM and SIGINT end the saver the clean way: the loops notice a flag
// (and a readable pipe, for the GTK main loop) instead of dying mid-frame.
#pragma once

namespace vorlash {

// A second signal takes the default action, so a hung shutdown still ends.
void InstallTerminationHandlers();
bool TerminationRequested();
// Readable once a termination signal arrived; -1 when there is no pipe.
int TerminationWakeFd();

}  // namespace vorlash
