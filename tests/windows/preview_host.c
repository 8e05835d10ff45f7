/* Stands in for the display settings' preview: opens a framed window,
   starts the saver with "/p <window>", and reports on the child it makes.

   Usage: preview_host <saver> <x> <y> <width> <height> <seconds>
          preview_host --orphan <saver>
   The second form is a host that dies without destroying its window: the
   window lives in a process of its own (preview_host --window), which is
   killed once the saver draws in it; it prints exit=<code> when the saver
   ended within 10 s, else alive=yes, and answers 0 only for exit=0.

   Prints key=value lines on standard output:
     parent=<w>x<h>                outer size of the parent window
     child=<w>x<h>@<x>,<y>         child's size, and its place in the parent
     ready                          the saver draws; real input may come now
     alive=<yes|no>                 after <seconds> of input, still running?
     exit=<code>                    the saver's exit code after a close
   and answers 0 when the child matched and survived the input, else 1. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "pump.h"

static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

/* Every kind of input the full-screen saver would close on. */
static void PostCloseInputs(HWND child) {
  PostMessageA(child, WM_KEYDOWN, 'A', 1);
  PostMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageA(child, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  PostMessageA(child, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 5));
  PostMessageA(child, WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
  PostMessageA(child, WM_ACTIVATE, WA_INACTIVE, 0);
  PostMessageA(child, WM_ACTIVATEAPP, FALSE, 0);
  PostMessageA(child, WM_NCACTIVATE, FALSE, 0);
}

/* --window: a window to host a preview, until killed. */
static int WindowOnly(void) {
  HWND window = CreateWindowExA(0, "STATIC", "Orphaned host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                20, 20, 240, 180, NULL, NULL, GetModuleHandleA(NULL), NULL);
  if (!window) return 2;
  for (;;) Pump(1000);
}

static int Orphan(const char* saver) {
  char commandLine[MAX_PATH + 64];
  STARTUPINFOA startup;
  PROCESS_INFORMATION host, process;
  HWND parent = NULL, child = NULL;
  DWORD exitCode = 1;
  int i;

  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  commandLine[0] = '"';
  GetModuleFileNameA(NULL, commandLine + 1, MAX_PATH);
  strcat(commandLine, "\" --window");
  if (!CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &host)) {
    return 2;
  }
  for (i = 0; i < 300 && !parent; ++i) {
    Pump(100);
    parent = FindWindowA("STATIC", "Orphaned host");
  }
  if (!parent) {
    TerminateProcess(host.hProcess, 1);
    return 2;
  }
  snprintf(commandLine, sizeof commandLine, "\"%s\" /p %lu", saver,
           (unsigned long)(ULONG_PTR)parent);
  if (!CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
    TerminateProcess(host.hProcess, 1);
    return 2;
  }
  for (i = 0; i < 300 && !child; ++i) {
    Pump(100);
    child = FindWindowExA(parent, NULL, "OpenGL", "SaverWindow");
  }
  if (child) Pump(1000); /* a few frames */
  TerminateProcess(host.hProcess, 1);
  WaitForSingleObject(host.hProcess, INFINITE);
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
    printf("alive=yes\n");
    fflush(stdout);
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  GetExitCodeProcess(process.hProcess, &exitCode);
  printf("%sexit=%lu\n", child ? "" : "child=none\n", exitCode);
  fflush(stdout);
  return child && exitCode == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  WNDCLASSA windowClass;
  HWND parent, child = NULL;
  RECT parentRect, childRect;
  POINT childOrigin;
  char commandLine[MAX_PATH + 64];
  STARTUPINFOA startup;
  PROCESS_INFORMATION process;
  DWORD waited, exitCode = 1;
  int ok = 1, seconds, i;

  if (argc == 2 && strcmp(argv[1], "--window") == 0) return WindowOnly();
  if (argc == 3 && strcmp(argv[1], "--orphan") == 0) return Orphan(argv[2]);
  if (argc != 7) {
    fprintf(stderr, "usage: preview_host <saver> <x> <y> <width> <height> <seconds>\n");
    return 2;
  }
  seconds = atoi(argv[6]);

  memset(&windowClass, 0, sizeof windowClass);
  windowClass.lpfnWndProc = ParentProc;
  windowClass.hInstance = GetModuleHandleA(NULL);
  /* A plain green that no frame of the saver has. */
  windowClass.hbrBackground = CreateSolidBrush(RGB(0, 160, 0));
  windowClass.lpszClassName = "PreviewHost";
  RegisterClassA(&windowClass);
  parent = CreateWindowExA(0, "PreviewHost", "Preview host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                           atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), NULL,
                           NULL, windowClass.hInstance, NULL);
  if (!parent) {
    fprintf(stderr, "preview_host: no parent window\n");
    return 2;
  }
  Pump(200);

  snprintf(commandLine, sizeof commandLine, "\"%s\" /p %lu", argv[1],
           (unsigned long)(ULONG_PTR)parent);
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  if (!CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
    fprintf(stderr, "preview_host: cannot start %s\n", argv[1]);
    return 2;
  }

  for (i = 0; i < 300 && !child; ++i) {
    Pump(100);
    child = FindWindowExA(parent, NULL, "OpenGL", "SaverWindow");
  }
  if (!child) {
    printf("child=none\n");
    fflush(stdout);
    TerminateProcess(process.hProcess, 1);
    return 1;
  }

  GetWindowRect(parent, &parentRect);
  GetWindowRect(child, &childRect);
  childOrigin.x = childRect.left;
  childOrigin.y = childRect.top;
  ScreenToClient(parent, &childOrigin);
  printf("parent=%ldx%ld\n", parentRect.right - parentRect.left,
         parentRect.bottom - parentRect.top);
  printf("child=%ldx%ld@%ld,%ld\n", childRect.right - childRect.left,
         childRect.bottom - childRect.top, childOrigin.x, childOrigin.y);
  if (childRect.right - childRect.left != parentRect.right - parentRect.left ||
      childRect.bottom - childRect.top != parentRect.bottom - parentRect.top ||
      childOrigin.x != 0 || childOrigin.y != 0) {
    ok = 0;
  }

  /* Let a few frames land before anyone looks. */
  Pump(2000);
  printf("ready\n");
  fflush(stdout);

  for (i = 0; i < seconds; ++i) {
    PostCloseInputs(child);
    Pump(1000);
  }
  waited = WaitForSingleObject(process.hProcess, 0);
  printf("alive=%s\n", waited == WAIT_TIMEOUT && IsWindow(child) ? "yes" : "no");
  if (waited != WAIT_TIMEOUT) ok = 0;

  /* A close message is the preview's way out: the default handling
     destroys the child and the saver ends. */
  PostMessageA(child, WM_CLOSE, 0, 0);
  for (i = 0; i < 100; ++i) {
    Pump(100);
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
  }
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    ok = 0;
  }
  GetExitCodeProcess(process.hProcess, &exitCode);
  printf("exit=%lu\n", exitCode);
  fflush(stdout);
  if (exitCode != 0) ok = 0;

  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  DestroyWindow(parent);
  return ok ? 0 : 1;
}
