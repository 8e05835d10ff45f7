// SIGTERM, SIGHUP and SIGINT end the saver the clean way: the loops notice a
// flag (and a readable pipe, for the GTK main loop) instead of dying
// mid-frame. Once everything is cleaned up the process ends by that same
// signal, as hosts expect of a program they ended with one: XScreenSaver
// logs any other end as abnormal.
#pragma once

namespace vorlash {

// A second signal takes the default action, so a hung shutdown still ends.
// A SIGHUP or SIGINT that was ignored at start (nohup, a background job of
// a script) stays ignored.
void InstallTerminationHandlers();
bool TerminationRequested();
// Readable once a termination signal arrived; -1 when there is no pipe.
int TerminationWakeFd();
// After the clean-up: when a termination signal arrived, ends the process
// by it (standard output and error flushed first); else returns.
void EndByTerminationSignal();

}  // namespace vorlash
