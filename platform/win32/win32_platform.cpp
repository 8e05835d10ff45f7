#include "platform/win32/win32_platform.h"


#include "platform/win32/config_dialog.h"
#include "platform/win32/surface_messages.h"
#include "platform/win32/system_gl.h"
#include "platform/win32/test_seams.h"

namespace vorlash::win32 {

namespace {

constexpr char kWindowClass[] = "OpenGL";
constexpr char kWindowTitle[] = "SaverWindow";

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
  MessageBoxA(nullptr, text, caption, MB_OK);
  errorBoxUp_ = false;
  if (quitDeferred_) {
    quitDeferred_ = false;
    PostQuitMessage(0);
  }
}

SurfaceSetup Win32Platform::CreateSurface(SurfaceKind kind, NativeWindow parent) {
  if (window_ != nullptr) return SurfaceSetup::Failed;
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

  fullScreen_ = kind == SurfaceKind::FullScreen;
  HWND parentWindow = nullptr;
  if (fullScreen_) {
    size_ = SurfaceSize{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  } else {
    // The parent's outer rectangle, borders included; no parent, no window.
    parentWindow = reinterpret_cast<HWND>(parent);
    RECT rect{0, 0, 0, 0};
    if (parentWindow != nullptr) GetWindowRect(parentWindow, &rect);
    size_ = SurfaceSize{rect.right - rect.left, rect.bottom - rect.top};
  }
  const DWORD style = fullScreen_ ? (WS_POPUP | WS_VISIBLE) : (WS_CHILD | WS_VISIBLE);
  cursorShown_ = -1;
  events_.clear();
  // The procedure learns its platform from the creation parameter.
  HWND window = CreateWindowExA(0, kWindowClass, kWindowTitle, style, 0, 0, size_.width,
                                size_.height, parentWindow, nullptr, instance_, this);
  if (window == nullptr) return SurfaceSetup::Failed;
  window_ = window;
  return SurfaceSetup::Created;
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
      if (window_ != nullptr && !fullScreen_ && !IsWindow(window_)) {
        window_ = nullptr;
        return Event{EventKind::SurfaceGone};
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

LRESULT CALLBACK Win32Platform::SurfaceProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* platform = reinterpret_cast<Win32Platform*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (platform == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return platform->HandleMessage(window, message, wParam, lParam);
}

LRESULT Win32Platform::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      if (cursorShown_ != -1) ApplyCursor();
      break;
    case WM_DESTROY:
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
