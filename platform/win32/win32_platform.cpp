#include "platform/win32/win32_platform.h"

#include "platform/win32/message_translation.h"
#include "platform/win32/system_library.h"

namespace vorlash::win32 {

namespace {

constexpr char kWindowClass[] = "OpenGL";
constexpr char kWindowTitle[] = "SaverWindow";
constexpr int kConfigDialogId = 104;

WindowProcedure g_hostWindowProcedure = nullptr;
DialogProcedure g_hostDialogProcedure = nullptr;

HWND AsHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
WindowHandle AsHandle(HWND window) { return reinterpret_cast<WindowHandle>(window); }

using VerifyScreenSavePwdFunction = BOOL(WINAPI*)(HWND);
using PwdChangePasswordFunction = VOID(WINAPI*)(LPCSTR, HWND, UINT, UINT);

}  // namespace

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g_hostWindowProcedure) return DefWindowProcA(window, message, wParam, lParam);
  return g_hostWindowProcedure(ToHostMessage(AsHandle(window), message, wParam, lParam));
}

INT_PTR CALLBACK ConfigDialogThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g_hostDialogProcedure) return FALSE;
  return g_hostDialogProcedure(dialog, KindOfDialogMessage(message), wParam, lParam);
}

PIXELFORMATDESCRIPTOR DescriptorFor(const PixelFormatRequest& request) {
  PIXELFORMATDESCRIPTOR descriptor;
  ZeroMemory(&descriptor, sizeof descriptor);
  descriptor.nSize = sizeof descriptor;
  descriptor.nVersion = request.version;
  descriptor.dwFlags = (request.drawToWindow ? PFD_DRAW_TO_WINDOW : 0) |
                       (request.supportOpenGl ? PFD_SUPPORT_OPENGL : 0) |
                       (request.doubleBuffer ? PFD_DOUBLEBUFFER : 0);
  descriptor.iPixelType = request.rgba ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
  descriptor.cColorBits = request.colorBits;
  descriptor.iLayerType = PFD_MAIN_PLANE;
  return descriptor;
}

Win32Platform::Win32Platform(HINSTANCE instance) : instance_(instance) {}

std::string Win32Platform::FullCommandLine() {
  const char* line = GetCommandLineA();
  return line ? std::string(line) : std::string();
}

WindowHandle Win32Platform::ForegroundWindow() { return AsHandle(GetForegroundWindow()); }

intptr_t Win32Platform::RunConfigDialog(WindowHandle owner, DialogProcedure procedure) {
  g_hostDialogProcedure = procedure;
  const INT_PTR result = DialogBoxParamA(instance_, MAKEINTRESOURCEA(kConfigDialogId),
                                         AsHwnd(owner), &ConfigDialogThunk, 0);
  g_hostDialogProcedure = nullptr;
  return result;
}

void Win32Platform::CheckDialogButton(DialogHandle dialog, int id, bool checked) {
  CheckDlgButton(static_cast<HWND>(dialog), id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool Win32Platform::IsDialogButtonChecked(DialogHandle dialog, int id) {
  return IsDlgButtonChecked(static_cast<HWND>(dialog), id) == BST_CHECKED;
}

void Win32Platform::EndDialogWith(DialogHandle dialog, intptr_t result) {
  EndDialog(static_cast<HWND>(dialog), result);
}

bool Win32Platform::RegisterSaverClass(WindowProcedure procedure) {
  g_hostWindowProcedure = procedure;
  WNDCLASSA windowClass;
  ZeroMemory(&windowClass, sizeof windowClass);
  windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &SaverWindowProc;
  windowClass.hInstance = instance_;
  windowClass.lpszClassName = kWindowClass;
  // No icon, cursor, background brush or menu: the saver sets the cursor
  // itself and draws every pixel.
  return RegisterClassA(&windowClass) != 0;
}

bool Win32Platform::QueryWindowRect(WindowHandle window, WindowRect* rect) {
  RECT r;
  if (!GetWindowRect(AsHwnd(window), &r)) return false;
  *rect = WindowRect{r.left, r.top, r.right, r.bottom};
  return true;
}

void Win32Platform::PrimaryScreenSize(int32_t* width, int32_t* height) {
  *width = GetSystemMetrics(SM_CXSCREEN);
  *height = GetSystemMetrics(SM_CYSCREEN);
}

WindowHandle Win32Platform::CreateSaverWindow(const SaverWindowSpec& layout) {
  const DWORD style = layout.child ? (WS_CHILD | WS_VISIBLE) : (WS_POPUP | WS_VISIBLE);
  HWND parent = layout.child ? AsHwnd(layout.parent) : nullptr;
  HWND window = CreateWindowExA(0, kWindowClass, kWindowTitle, style, layout.x, layout.y,
                                layout.width, layout.height, parent, nullptr, instance_, nullptr);
  return AsHandle(window);
}

void Win32Platform::SetScreenSaverRunning(bool running) {
  BOOL previous = FALSE;  // handed back by the system, not used
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

DeviceContext Win32Platform::AcquireDeviceContext(WindowHandle window) {
  return GetDC(AsHwnd(window));
}

int Win32Platform::ChooseFormat(DeviceContext dc, const PixelFormatRequest& request) {
  const PIXELFORMATDESCRIPTOR descriptor = DescriptorFor(request);
  return ChoosePixelFormat(static_cast<HDC>(dc), &descriptor);
}

bool Win32Platform::ApplyFormat(DeviceContext dc, int format, const PixelFormatRequest& request) {
  const PIXELFORMATDESCRIPTOR descriptor = DescriptorFor(request);
  return SetPixelFormat(static_cast<HDC>(dc), format, &descriptor) != FALSE;
}

GlContext Win32Platform::CreateGlContext(DeviceContext dc) {
  return wglCreateContext(static_cast<HDC>(dc));
}

void Win32Platform::MakeGlCurrent(DeviceContext dc, GlContext context) {
  wglMakeCurrent(static_cast<HDC>(dc), static_cast<HGLRC>(context));
}

void Win32Platform::ShowSaverWindow(WindowHandle window, int showCommand) {
  ShowWindow(AsHwnd(window), showCommand);
}

bool Win32Platform::PeekNextMessage(Message* message) {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  lastMessage_ = msg;
  *message = ToHostMessage(AsHandle(msg.hwnd), msg.message, msg.wParam, msg.lParam);
  return true;
}

MSG Win32Platform::MsgFor(const Message& message) const {
  if (AsHandle(lastMessage_.hwnd) == message.window && lastMessage_.message == message.native &&
      lastMessage_.wParam == message.wParam && lastMessage_.lParam == message.lParam) {
    return lastMessage_;
  }
  MSG msg;
  ZeroMemory(&msg, sizeof msg);
  msg.hwnd = AsHwnd(message.window);
  msg.message = message.native;
  msg.wParam = message.wParam;
  msg.lParam = message.lParam;
  return msg;
}

void Win32Platform::TranslateKeys(const Message& message) {
  const MSG msg = MsgFor(message);
  TranslateMessage(&msg);
}

intptr_t Win32Platform::DispatchToWindow(const Message& message) {
  const MSG msg = MsgFor(message);
  return DispatchMessageA(&msg);
}

void Win32Platform::SwapFrameBuffers(DeviceContext dc) { SwapBuffers(static_cast<HDC>(dc)); }

void Win32Platform::SleepMs(uint32_t ms) { Sleep(ms); }

void Win32Platform::ReleaseDeviceContext(WindowHandle window, DeviceContext dc) {
  ReleaseDC(AsHwnd(window), static_cast<HDC>(dc));
}

void Win32Platform::DeleteGlContext(GlContext context) {
  wglDeleteContext(static_cast<HGLRC>(context));
}

void Win32Platform::ShowErrorBox(const char* text, const char* caption) {
  MessageBoxA(nullptr, text, caption, MB_OK);
}

intptr_t Win32Platform::DefaultHandling(const Message& message) {
  return DefWindowProcA(AsHwnd(message.window), message.native, message.wParam, message.lParam);
}

ScreenPoint Win32Platform::CursorPosition() {
  POINT point{0, 0};
  GetCursorPos(&point);
  return ScreenPoint{point.x, point.y};
}

uint32_t Win32Platform::TickCount() { return GetTickCount(); }

void Win32Platform::SetCursorShape(CursorShape shape) {
  SetCursor(shape == CursorShape::Hidden ? nullptr : LoadCursorA(nullptr, IDC_ARROW));
}

void Win32Platform::PostToWindow(WindowHandle window, MessageKind kind, uintptr_t wParam,
                                 intptr_t lParam) {
  const UINT message = MessageOfKind(kind);
  if (message == 0) return;
  PostMessageA(AsHwnd(window), message, wParam, lParam);
}

intptr_t Win32Platform::SendToWindow(WindowHandle window, MessageKind kind, uintptr_t wParam,
                                     intptr_t lParam) {
  const UINT message = MessageOfKind(kind);
  if (message == 0) return 0;
  return SendMessageA(AsHwnd(window), message, wParam, lParam);
}

void Win32Platform::DestroySaverWindow(WindowHandle window) { DestroyWindow(AsHwnd(window)); }

void Win32Platform::PostQuit(int exitCode) { PostQuitMessage(exitCode); }

bool Win32Platform::IsNtFamily() {
  OSVERSIONINFOA version;
  ZeroMemory(&version, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  // A system that cannot say counts as NT: the password check is the
  // system's own there, and nothing is loaded.
  if (!GetVersionExA(&version)) return true;
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

LibraryHandle Win32Platform::LoadSystemLibrary(const char* name) {
  return LoadFromSystemDirectory(name);
}

void* Win32Platform::FindLibraryFunction(LibraryHandle library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void Win32Platform::FreeSystemLibrary(LibraryHandle library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

int32_t Win32Platform::CallVerifyScreenSavePwd(void* function, WindowHandle window) {
  const auto verify = reinterpret_cast<VerifyScreenSavePwdFunction>(function);
  return verify(AsHwnd(window));
}

void Win32Platform::CallPwdChangePassword(void* function, const char* provider,
                                          WindowHandle window, uint32_t reserved1,
                                          uint32_t reserved2) {
  const auto change = reinterpret_cast<PwdChangePasswordFunction>(function);
  change(provider, AsHwnd(window), reserved1, reserved2);
}

}  // namespace vorlash::win32
