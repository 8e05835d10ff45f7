/* A PASSWORD.CPL of our own for the tests: "asks" by writing the call down
   and answers what the test put in the answer file. */
#include <stdio.h>

#include "stub_log.h"

__declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window) {
  char className[64] = "";
  char line[160];
  if (window) GetClassNameA(window, className, sizeof className);
  /* The system's prompt is a dialog over the saver's window, which loses the
     activation to it while the user types. */
  if (IsWindow(window)) SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
  {
    const BOOL answer = StubAnswer();
    snprintf(line, sizeof line, "VerifyScreenSavePwd window=%s class=%s answer=%s",
             IsWindow(window) ? "valid" : "invalid", className, answer ? "yes" : "no");
    StubLogLine(line);
    return answer;
  }
}
