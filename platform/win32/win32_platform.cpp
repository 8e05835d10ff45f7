#include "platform/win32/win32_platform.h"

#include <cstring>

#include "platform/win32/config_dialog.h"
#include "platform/win32/surface_messages.h"
#include "platform/win32/system_gl.h"
#include "platform/win32/test_seams.h"

namespace vorlash::win32 {

namespace {

constexpr char kWindowClass[] = "OpenGL";
constexpr char kWindowTitle[] = "SaverWindow";
constexpr char kCoverClass[] = "SaverCover";
// As on X11: a larger preview parent is taken at this size per side; a
// window or GL surface of tens of thousands of pixels can take the display
// down with it.
constexpr int32_t kLargestSide = 16384;
// How often an error box in a preview looks whether its parent is still there.
constexpr UINT kBoxWatchMs = 250;

int32_t PreviewSide(LONG side) {
  if (side < 0) return 0;
  return side > kLargestSide ? kLargestSide : static_cast<int32_t>(side);
}

HWND UserFunctionWindow(const char* name) {
  using WindowFunction = HWND(WINAPI*)();
  HMODULE user32 = GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return nullptr;
  const auto function =
      reinterpret_cast<WindowFunction>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
  return function != nullptr ? function() : nullptr;
}

// The desktop, or the shell's window over it: a child of either would be a
// full-screen window that no input closes.
bool IsDesktop(HWND window) {
  if (window == GetDesktopWindow()) return true;
  // GetShellWindow is not on every system the saver runs on.
  const HWND shell = UserFunctionWindow("GetShellWindow");
  return shell != nullptr && window == shell;
}

HWND TopLevelOf(HWND window) {
  while ((GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0) {
    HWND parent = GetParent(window);
    if (parent == nullptr) break;
    window = parent;
  }
  return window;
}

// Shown with all its ancestors, and the top-level one not minimised (the
// children of a minimised window keep their visible style).
bool CanBeSeen(HWND window) {
  return IsWindowVisible(window) && !IsIconic(TopLevelOf(window));
}

// The parent of the preview whose error box is up; the box's message loop
// runs the watch, which has no other way to reach it.
HWND g_boxParent = nullptr;

BOOL CALLBACK EndMessageBox(HWND window, LPARAM) {
  char className[16] = "";
  // The dialog class: the box, not the saver's own windows.
  if (GetClassNameA(window, className, sizeof className) > 0 &&
      std::strcmp(className, "#32770") == 0) {
    EndDialog(window, IDOK);
  }
  return TRUE;
}

void CALLBACK WatchBoxParent(HWND, UINT, UINT_PTR, DWORD) {
  if (g_boxParent == nullptr || IsWindow(g_boxParent)) return;
  g_boxParent = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &EndMessageBox, 0);
}

}  // namespace

PIXELFORMATDESCRIPTOR SaverPixelFormat() {
  PIXELFORMATDESCRIPTOR descriptor;
  ZeroMemory(&descriptor, sizeof descriptor);
  descriptor.nSize = sizeof descriptor;
  descriptor.nVersion = 1;
  descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  descriptor.iPixelType = PFD_TYPE_RGBA;
  descriptor.cColorBits = 32;
  descriptor.iLayerType = PFD_MAIN_PLANE;
  return descriptor;
}

Win32Platform::Win32Platform(HINSTANCE instance, int showCommand)
    : instance_(instance), showCommand_(showCommand) {}

Win32Platform::~Win32Platform() {
  ReleaseGl();
  DestroySurface();
  if (classRegistered_) UnregisterClassA(kWindowClass, instance_);
  if (coverClassRegistered_) UnregisterClassA(kCoverClass, instance_);
}

std::string Win32Platform::FullCommandLine() {
  const char* line = GetCommandLineA();
  return line ? std::string(line) : std::string();
}

NativeWindow Win32Platform::ForegroundWindow() {
  return reinterpret_cast<NativeWindow>(GetForegroundWindow());
}

std::optional<bool> Win32Platform::RunConfigDialog(NativeWindow owner, bool useMirrors,
                                                   const std::function<bool(bool)>& store) {
  const std::optional<bool> choice =
      win32::RunConfigDialog(instance_, reinterpret_cast<HWND>(owner), useMirrors);
  // As the registry's writes, a failed store is not reported here.
  if (choice) store(*choice);
  return choice;
}

void Win32Platform::ShowErrorBox(const char* text, const char* caption) {
  // The box's own message loop ends at a quit message; one from the saver's
  // window going away meanwhile (a preview's parent closed) waits for OK.
  errorBoxUp_ = true;
  // In a preview the box has no owner, yet it must not outlive the display
  // settings that started the preview: it ends when the parent is gone.
  UINT_PTR watch = 0;
  if (!fullScreen_ && previewParent_ != nullptr) {
    g_boxParent = previewParent_;
    watch = SetTimer(nullptr, 0, kBoxWatchMs, &WatchBoxParent);
  }
  // Where the user can answer it: the saver's windows leave the topmost
  // band, which not every system puts a topmost box in, and the box is
  // asked to be topmost too.
  UINT topmost = 0;
  if (fullScreen_ && window_ != nullptr) {
    topmost = MB_TOPMOST;
    for (HWND cover : covers_) {
      SetWindowPos(cover, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  MessageBoxA(nullptr, text, caption, MB_OK | topmost);
  if (watch != 0) KillTimer(nullptr, watch);
  g_boxParent = nullptr;
  errorBoxUp_ = false;
  if (quitDeferred_) {
    quitDeferred_ = false;
    PostQuitMessage(0);
  }
}

SurfaceSetup Win32Platform::CreateSurface(SurfaceKind kind, NativeWindow parent) {
  if (window_ != nullptr) return SurfaceSetup::Failed;
  fullScreen_ = kind == SurfaceKind::FullScreen;
  previewParent_ = fullScreen_ ? nullptr : reinterpret_cast<HWND>(parent);
  if (!classRegistered_) {
    WNDCLASSA windowClass;
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &SurfaceProc;
    windowClass.hInstance = instance_;
    windowClass.lpszClassName = kWindowClass;
    // No icon, cursor, background brush or menu: the saver sets the cursor
    // itself and draws every pixel.
    if (RegisterClassA(&windowClass) == 0) return SurfaceSetup::ClassRefused;
    classRegistered_ = true;
  }

  DWORD exStyle = 0;
  if (fullScreen_) {
    size_ = SurfaceSize{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Above other programs' always-on-top windows, and no taskbar button or
    // Alt+Tab entry of its own.
    exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  } else {
    // No parent, or the desktop as one: no preview, as for /p 0.
    if (previewParent_ == nullptr || IsDesktop(previewParent_)) return SurfaceSetup::Failed;
    // The parent's outer rectangle, borders included.
    RECT rect{0, 0, 0, 0};
    GetWindowRect(previewParent_, &rect);
    size_ = SurfaceSize{PreviewSide(rect.right - rect.left), PreviewSide(rect.bottom - rect.top)};
  }
  const DWORD style = fullScreen_ ? (WS_POPUP | WS_VISIBLE) : (WS_CHILD | WS_VISIBLE);
  cursorShown_ = -1;
  visible_ = true;
  events_.clear();
  // The procedure learns its platform from the creation parameter.
  HWND window = CreateWindowExA(exStyle, kWindowClass, kWindowTitle, style, 0, 0, size_.width,
                                size_.height, previewParent_, nullptr, instance_, this);
  if (window == nullptr) return SurfaceSetup::Failed;
  window_ = window;
  if (fullScreen_) CreateCovers();
  return SurfaceSetup::Created;
}

void Win32Platform::CreateCovers() {
  const RECT primary{0, 0, size_.width, size_.height};
  const std::vector<RECT> rects = CoverRects(monitors_(), primary);
  if (rects.empty()) return;
  if (!coverClassRegistered_) {
    WNDCLASSA coverClass;
    ZeroMemory(&coverClass, sizeof coverClass);
    coverClass.lpfnWndProc = &CoverProc;
    coverClass.hInstance = instance_;
    coverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    coverClass.lpszClassName = kCoverClass;
    // Without covers the other monitors show the desktop; the saver runs on.
    if (RegisterClassA(&coverClass) == 0) return;
    coverClassRegistered_ = true;
  }
  // Never active: the saver's window keeps the activation and the keys,
  // and losing it to a cover would close the saver. The style that says
  // so is known from Windows 2000 on; older systems get the others.
  OSVERSIONINFOA version;
  ZeroMemory(&version, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  const bool knowsNoActivate = GetVersionExA(&version) &&
                               version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
                               version.dwMajorVersion >= 5;
  const DWORD exStyle =
      WS_EX_TOPMOST | WS_EX_TOOLWINDOW | (knowsNoActivate ? WS_EX_NOACTIVATE : 0);
  for (const RECT& rect : rects) {
    HWND cover = CreateWindowExA(exStyle, kCoverClass, kCoverClass, WS_POPUP, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                 instance_, this);
    if (cover == nullptr) continue;
    covers_.push_back(cover);
    // Just below the saver's window, where a monitor overlaps the primary.
    SetWindowPos(cover, window_, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void Win32Platform::DestroyCovers() {
  for (HWND cover : covers_) DestroyWindow(cover);
  covers_.clear();
}

GlSetup Win32Platform::CreateGl() {
  if (window_ == nullptr) return GlSetup::NoPixelFormat;
  dc_ = GetDC(window_);
  const PIXELFORMATDESCRIPTOR descriptor = SaverPixelFormat();
  const int format = PixelFormatFailsForTest("none") ? 0 : ChoosePixelFormat(dc_, &descriptor);
  if (format == 0) return GlSetup::NoPixelFormat;
  if (PixelFormatFailsForTest("refused") || !SetPixelFormat(dc_, format, &descriptor)) {
    return GlSetup::PixelFormatRefused;
  }
  context_ = wglCreateContext(dc_);
  wglMakeCurrent(dc_, context_);
  return context_ != nullptr ? GlSetup::Ready : GlSetup::NoContext;
}

void Win32Platform::ShowSurface() {
  if (window_ != nullptr) ShowWindow(window_, showCommand_);
}

void Win32Platform::Swap() {
  if (dc_ != nullptr) SwapBuffers(dc_);
}

GlFunctionLookup Win32Platform::GlFunctions() {
  return context_ != nullptr ? &win32::SystemGlFunction : nullptr;
}

void Win32Platform::DestroySurface() {
  DestroyCovers();
  if (window_ == nullptr) return;
  destroying_ = true;
  DestroyWindow(window_);
  destroying_ = false;
  window_ = nullptr;
  events_.clear();
}

void Win32Platform::ReleaseGl() {
  if (dc_ == nullptr && context_ == nullptr) return;
  wglMakeCurrent(nullptr, nullptr);
  // The window is usually gone by now; its own device context (CS_OWNDC)
  // went with it, and the call is then harmless.
  if (dc_ != nullptr) ReleaseDC(window_, dc_);
  if (context_ != nullptr) wglDeleteContext(context_);
  dc_ = nullptr;
  context_ = nullptr;
}

std::optional<Event> Win32Platform::PollEvent() {
  for (;;) {
    if (!events_.empty()) {
      const Event event = events_.front();
      events_.pop_front();
      return event;
    }
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // The look ran the procedure on what other threads sent meanwhile
      // (the activation going to another program, a close from another
      // process): their events are answered now, not after a frame.
      if (!events_.empty()) continue;
      // A host that ends without destroying its window (one that crashed
      // or was killed) takes the preview's window with it, and the system
      // need not tell the preview: it would draw on, unseen, for ever.
      if (window_ != nullptr && !fullScreen_) {
        if (!IsWindow(window_)) {
          window_ = nullptr;
          return Event{EventKind::SurfaceGone};
        }
        // A few cheap questions once per look: a preview whose parent was
        // hidden or minimised draws nothing, and draws again once it shows.
        NoteVisibility();
        if (!events_.empty()) continue;
      }
      return std::nullopt;
    }
    if (msg.message == WM_QUIT) return Event{EventKind::Quit};
    // Every message, so that key presses also make their character messages.
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void Win32Platform::SleepMs(uint32_t ms) { Sleep(ms); }

ScreenPoint Win32Platform::CursorPosition() {
  POINT point{0, 0};
  GetCursorPos(&point);
  return ScreenPoint{point.x, point.y};
}

uint32_t Win32Platform::TickCount() { return GetTickCount(); }

void Win32Platform::NoteVisibility() {
  if (window_ == nullptr || fullScreen_) return;
  const bool visible = CanBeSeen(window_);
  if (visible == visible_) return;
  visible_ = visible;
  Event event{EventKind::VisibilityChanged};
  event.visible = visible;
  events_.push_back(event);
}

void Win32Platform::ApplyCursor() const {
  SetCursor(cursorShown_ == 0 ? nullptr : LoadCursorA(nullptr, IDC_ARROW));
}

void Win32Platform::ShowCursor(bool shown) {
  const int previous = cursorShown_;
  cursorShown_ = shown ? 1 : 0;
  // The first wish waits for the system to ask (WM_SETCURSOR); a change
  // while the window is up, as around the password prompt, shows at once.
  if (previous != -1 && previous != cursorShown_ && window_ != nullptr) ApplyCursor();
}

void Win32Platform::SetScreenSaverRunning(bool running) {
  BOOL previous = FALSE;  // handed back by the system, not used
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

PasswordCheck* Win32Platform::PasswordCheckOrNull() {
  return IsNtFamily() ? nullptr : &passwordCheck_;
}

namespace {

// The platform rides on the creation parameter into the window's user data.
Win32Platform* PlatformOf(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return reinterpret_cast<Win32Platform*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

}  // namespace

LRESULT CALLBACK Win32Platform::SurfaceProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  Win32Platform* platform = PlatformOf(window, message, lParam);
  if (platform == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return platform->HandleMessage(window, message, wParam, lParam, false);
}

LRESULT CALLBACK Win32Platform::CoverProc(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
  Win32Platform* platform = PlatformOf(window, message, lParam);
  if (platform == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return platform->HandleMessage(window, message, wParam, lParam, true);
}

// A cover's input is the saver's input: the same events, the same rules.
LRESULT Win32Platform::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     bool cover) {
  switch (message) {
    case WM_SETCURSOR:
      if (cursorShown_ != -1) ApplyCursor();
      break;
    case WM_MOUSEACTIVATE:
      // The click itself reaches the cover and closes the saver.
      if (cover) return MA_NOACTIVATE;
      break;
    case WM_DESTROY:
      // Covers go with the saver's window, never on their own.
      if (cover) break;
      // The loop's end, on every way the window goes.
      if (errorBoxUp_) {
        quitDeferred_ = true;
      } else {
        PostQuitMessage(0);
      }
      if (!destroying_) {
        window_ = nullptr;
        events_.push_back(Event{EventKind::SurfaceGone});
      }
      break;
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGED:
    case WM_SIZE:
      // The preview itself hidden, or its parent's changes reaching it.
      if (!cover && window == window_) NoteVisibility();
      break;
    default: {
      const SurfaceMessage translated = TranslateSurfaceMessage(message, wParam, fullScreen_);
      // What reaches the window while the password prompt is up is the
      // prompt's own business.
      if (translated.event && !passwordCheck_.Running()) events_.push_back(*translated.event);
      if (!translated.callDefault) return 0;
      break;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace vorlash::win32
