// The GL tests' context on Windows: a real WGL context on a small window of
// its own, the system's opengl32 (Wine's, on the X server the test runs in).
#include "tests/support/gl_test_context.h"

#include "platform/win32/system_gl.h"

#include <windows.h>

#include <GL/gl.h>

#include <cstddef>

namespace vorlash::testing {

namespace {

struct WglContext {
  HWND window;
  HDC dc;
  HGLRC context;
};

constexpr char kClassName[] = "VorlashGlTest";

bool RegisterTestClass(HINSTANCE instance) {
  WNDCLASSA windowClass;
  ZeroMemory(&windowClass, sizeof windowClass);
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

GlTestContext::GlTestContext(int width, int height)
    : width_(width), height_(height), buffer_(static_cast<std::size_t>(width) * height * 4) {
  // As the saver does first thing: the system's GL, every import bound.
  win32::LoadSystemGlLibraries();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!RegisterTestClass(instance)) return;
  // Shown, without taking the activation: only a window on the screen owns
  // the pixels it is drawn with.
  HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, "GL test",
                                WS_POPUP, 0, 0, width, height, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return;
  ShowWindow(window, SW_SHOWNOACTIVATE);
  HDC dc = GetDC(window);
  PIXELFORMATDESCRIPTOR descriptor;
  ZeroMemory(&descriptor, sizeof descriptor);
  descriptor.nSize = sizeof descriptor;
  descriptor.nVersion = 1;
  descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  descriptor.iPixelType = PFD_TYPE_RGBA;
  descriptor.cColorBits = 32;
  descriptor.cAlphaBits = 8;
  descriptor.cDepthBits = 24;
  descriptor.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(dc, &descriptor);
  HGLRC context = nullptr;
  if (format != 0 && SetPixelFormat(dc, format, &descriptor)) context = wglCreateContext(dc);
  if (context == nullptr || !wglMakeCurrent(dc, context)) {
    if (context != nullptr) wglDeleteContext(context);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return;
  }
  glViewport(0, 0, width, height);
  context_ = new WglContext{window, dc, context};
}

GlTestContext::~GlTestContext() {
  if (context_ == nullptr) return;
  auto* wgl = static_cast<WglContext*>(context_);
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(wgl->context);
  ReleaseDC(wgl->window, wgl->dc);
  DestroyWindow(wgl->window);
  delete wgl;
}

GlFunctionLookup GlTestContext::Functions() { return &win32::SystemGlFunction; }

uint32_t GlTestContext::PixelAt(int x, int y) const {
  unsigned char p[4] = {0, 0, 0, 0};
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace vorlash::testing
