// How the Linux saver tells that it cannot run: the message and its cause
// on standard error and exit code 1, as a program started from a shell, a
// screen locker or XScreenSaver is expected to. A GTK box as well only for
// a standalone full-screen run on a desktop, and then in a process of its
// own, so that nothing ever waits on a box nobody may see.
#pragma once

#include <string>

namespace vorlash {

// "vorlash-saver: MESSAGE (CAUSE)" on standard error; the run then ends
// with exit code 1.
void ReportFailure(const std::string& message, const std::string& cause);
bool FailureReported();

// A desktop session is there to show a box to.
bool OnDesktop();

// Shows the box from a detached copy of this program and returns at once;
// false when it could not be started.
bool ShowDetachedErrorBox(const std::string& text, const std::string& caption);

// First thing in main: when this process was started as such a box, shows
// it, sets *exitCode and answers true.
bool RunAsDetachedErrorBox(int* exitCode);

}  // namespace vorlash
