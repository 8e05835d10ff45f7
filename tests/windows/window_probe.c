/* Looks at windows as the user or the display settings would, for the
   end-to-end cases.

   Usage: window_probe ontop               an always-on-top window of another
                                           program, "Always on top", until killed
          window_probe list                the visible top-level windows, top first
          window_probe at <x> <y>          the top-level window at a screen point
          window_probe desktop             the desktop's and the shell's numbers
          window_probe monitors            the monitors, one line each
          window_probe parent <state> <commands>
                                           a preview parent, until "quit"

   list prints one line a window:
     z=<n> class=<c> title=<t> rect=<l>,<t>,<r>,<b> topmost=<0|1> tool=<0|1>
   at prints class=<c> title=<t>; desktop prints desktop=<n> and shell=<n>;
   monitors prints monitor=<l>,<t>,<r>,<b> primary=<0|1>.

   parent makes the framed window "Preview parent" (320x240 at 60,40),
   shown when <state> is "visible", minimised when "minimised", else never
   shown, and prints parent=<n>, then child=<n> once a child of class
   "OpenGL" is in it. It reads <commands> (a file, Windows path) for lines
   appended to it: show, hide, minimise, restore, destroy (the parent goes,
   the probe stays), quit; it prints "done <command>" after each. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "pump.h"

static void Say(const char* line) {
  printf("%s\n", line);
  fflush(stdout);
}

static int OnTop(void) {
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "Always on top",
                                WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 100, 300, 200, NULL, NULL,
                                GetModuleHandleA(NULL), NULL);
  if (!window) return 2;
  Pump(200);
  Say("ready");
  for (;;) Pump(1000);
}

static void Describe(HWND window, char* line, size_t size) {
  char className[64] = "", title[64] = "";
  RECT rect = {0, 0, 0, 0};
  const LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, title, sizeof title);
  GetWindowRect(window, &rect);
  snprintf(line, size, "class=%s title=%s rect=%ld,%ld,%ld,%ld topmost=%d tool=%d", className,
           title, rect.left, rect.top, rect.right, rect.bottom, (exStyle & WS_EX_TOPMOST) != 0,
           (exStyle & WS_EX_TOOLWINDOW) != 0);
}

static int List(void) {
  HWND window;
  int z = 0;
  for (window = GetTopWindow(NULL); window; window = GetWindow(window, GW_HWNDNEXT)) {
    char line[256];
    if (!IsWindowVisible(window)) continue;
    Describe(window, line, sizeof line);
    printf("z=%d %s\n", z++, line);
  }
  fflush(stdout);
  return 0;
}

static int At(int x, int y) {
  POINT point;
  HWND window, parent;
  char className[64] = "", title[64] = "";
  point.x = x;
  point.y = y;
  window = WindowFromPoint(point);
  while (window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) && (parent = GetParent(window))) {
    window = parent;
  }
  if (window) {
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, title, sizeof title);
  }
  printf("class=%s title=%s\n", className, title);
  fflush(stdout);
  return window ? 0 : 1;
}

static int Desktop(void) {
  typedef HWND(WINAPI * ShellWindowFunction)(void);
  const ShellWindowFunction shell =
      (ShellWindowFunction)(void*)GetProcAddress(GetModuleHandleA("user32.dll"), "GetShellWindow");
  printf("desktop=%lu\n", (unsigned long)(ULONG_PTR)GetDesktopWindow());
  printf("shell=%lu\n", (unsigned long)(ULONG_PTR)(shell ? shell() : NULL));
  fflush(stdout);
  return 0;
}

static BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC dc, LPRECT clip, LPARAM data) {
  MONITORINFO info;
  (void)dc;
  (void)clip;
  (void)data;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) {
    printf("monitor=%ld,%ld,%ld,%ld primary=%d\n", info.rcMonitor.left, info.rcMonitor.top,
           info.rcMonitor.right, info.rcMonitor.bottom,
           (info.dwFlags & MONITORINFOF_PRIMARY) != 0);
  }
  return TRUE;
}

static int Monitors(void) {
  EnumDisplayMonitors(NULL, NULL, PrintMonitor, 0);
  fflush(stdout);
  return 0;
}

static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

/* The lines of the command file after the first `done` ones; NULL when
   there is none yet. */
static char* NextCommand(const char* path, int done, char* command, size_t size) {
  FILE* file = fopen(path, "r");
  char line[64];
  int n = 0;
  char* found = NULL;
  if (!file) return NULL;
  while (fgets(line, sizeof line, file)) {
    if (n++ < done) continue;
    line[strcspn(line, "\r\n")] = '\0';
    snprintf(command, size, "%s", line);
    found = command;
    break;
  }
  fclose(file);
  return found;
}

static int Parent(const char* state, const char* commands) {
  WNDCLASSA windowClass;
  HWND parent, child = NULL;
  char line[64], command[64];
  int done = 0;

  memset(&windowClass, 0, sizeof windowClass);
  windowClass.lpfnWndProc = ParentProc;
  windowClass.hInstance = GetModuleHandleA(NULL);
  windowClass.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
  windowClass.lpszClassName = "PreviewParent";
  RegisterClassA(&windowClass);
  parent = CreateWindowExA(0, "PreviewParent", "Preview parent",
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 60, 40, 320, 240, NULL, NULL,
                           windowClass.hInstance, NULL);
  if (!parent) return 2;
  if (strcmp(state, "visible") == 0) ShowWindow(parent, SW_SHOWNORMAL);
  if (strcmp(state, "minimised") == 0) ShowWindow(parent, SW_SHOWMINNOACTIVE);
  snprintf(line, sizeof line, "parent=%lu", (unsigned long)(ULONG_PTR)parent);
  Say(line);
  for (;;) {
    Pump(50);
    if (!child && IsWindow(parent) && (child = FindWindowExA(parent, NULL, "OpenGL", NULL))) {
      snprintf(line, sizeof line, "child=%lu", (unsigned long)(ULONG_PTR)child);
      Say(line);
    }
    if (!NextCommand(commands, done, command, sizeof command)) continue;
    ++done;
    if (strcmp(command, "show") == 0) ShowWindow(parent, SW_SHOWNORMAL);
    if (strcmp(command, "hide") == 0) ShowWindow(parent, SW_HIDE);
    if (strcmp(command, "minimise") == 0) ShowWindow(parent, SW_MINIMIZE);
    if (strcmp(command, "restore") == 0) ShowWindow(parent, SW_RESTORE);
    if (strcmp(command, "destroy") == 0) DestroyWindow(parent);
    snprintf(line, sizeof line, "done %s", command);
    Say(line);
    if (strcmp(command, "quit") == 0) return 0;
  }
}

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "ontop") == 0) return OnTop();
  if (argc == 2 && strcmp(argv[1], "list") == 0) return List();
  if (argc == 4 && strcmp(argv[1], "at") == 0) return At(atoi(argv[2]), atoi(argv[3]));
  if (argc == 2 && strcmp(argv[1], "desktop") == 0) return Desktop();
  if (argc == 2 && strcmp(argv[1], "monitors") == 0) return Monitors();
  if (argc == 4 && strcmp(argv[1], "parent") == 0) return Parent(argv[2], argv[3]);
  fprintf(stderr, "usage: window_probe ontop|list|at X Y|desktop|monitors|parent STATE COMMANDS\n");
  return 2;
}
