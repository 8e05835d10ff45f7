/* A PASSWORD.CPL of our own for the tests: "asks" by writing the call down
   and answers what the test put in the answer file. Like the system's, its
   prompt is a modal window over the saver's, with a message loop of its
   own that also runs the saver's window procedure while the user answers. */
#include <stdio.h>
#include <string.h>

#include "stub_log.h"

/* How long the "user" takes to answer. */
#define ANSWER_MS 700

static BOOL g_answered;

static LRESULT CALLBACK PromptProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    KillTimer(window, wParam);
    g_answered = TRUE;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

static void RunPrompt(HWND owner) {
  WNDCLASSA promptClass;
  HWND prompt;
  MSG msg;

  memset(&promptClass, 0, sizeof promptClass);
  promptClass.lpfnWndProc = PromptProc;
  promptClass.hInstance = GetModuleHandleA(NULL);
  promptClass.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  promptClass.lpszClassName = "StubPasswordPrompt";
  RegisterClassA(&promptClass); /* already there from an earlier call: fine */
  /* Shown, it takes the activation from the saver's window. */
  prompt = CreateWindowExA(0, "StubPasswordPrompt", "Password prompt",
                           WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 250, 200, 100, owner, NULL,
                           promptClass.hInstance, NULL);
  if (!prompt) return;
  if (IsWindow(owner)) {
    EnableWindow(owner, FALSE);
    /* What the user does meanwhile reaches the saver's window too. */
    PostMessageA(owner, WM_KEYDOWN, 'A', 1);
    PostMessageA(owner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(owner, WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
    PostMessageA(owner, WM_ACTIVATE, WA_INACTIVE, 0);
  }
  g_answered = FALSE;
  SetTimer(prompt, 1, ANSWER_MS, NULL);
  while (!g_answered) {
    const BOOL got = GetMessageA(&msg, NULL, 0, 0);
    if (got == 0) {
      PostQuitMessage((int)msg.wParam); /* for the loop outside */
      break;
    }
    if (got == -1) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  /* As a modal dialog ends: the owner enabled first, so that it gets the
     activation back. */
  if (IsWindow(owner)) EnableWindow(owner, TRUE);
  DestroyWindow(prompt);
}

__declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window) {
  char className[64] = "";
  char line[160];
  if (window) GetClassNameA(window, className, sizeof className);
  RunPrompt(window);
  {
    const BOOL answer = StubAnswer();
    snprintf(line, sizeof line, "VerifyScreenSavePwd window=%s class=%s answer=%s",
             IsWindow(window) ? "valid" : "invalid", className, answer ? "yes" : "no");
    StubLogLine(line);
    return answer;
  }
}
