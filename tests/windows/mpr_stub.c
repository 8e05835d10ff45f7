/* An MPR.DLL of our own for the tests: writes down the arguments of the
   password change. */
#include <stdio.h>

#include "stub_log.h"

__declspec(dllexport) VOID WINAPI PwdChangePasswordA(LPCSTR provider, HWND window, UINT reserved1, UINT reserved2) {
  char line[200];
  snprintf(line, sizeof line, "PwdChangePasswordA provider=%s window=%lu reserved=%u,%u",
           provider ? provider : "(null)", (unsigned long)(ULONG_PTR)window, reserved1, reserved2);
  StubLogLine(line);
}
