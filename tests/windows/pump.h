/* For the test helper programs: handles this thread's messages for `ms`
   milliseconds, as a program that is busy with nothing else would. */
#pragma once

#include <windows.h>

static void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  } while (GetTickCount() - start < ms);
}
