#include "platform/x11/egl_config.h"

#include <cstring>
#include <vector>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/x11/xlib.h"  // after every X header

#include "platform/x11/glx_visual.h"

namespace vorlash {
namespace {

bool HasWord(const char* list, const char* word) {
  if (list == nullptr) return false;
  const size_t length = std::strlen(word);
  for (const char* at = std::strstr(list, word); at != nullptr; at = std::strstr(at + 1, word)) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

EGLint Attribute(EGLDisplay display, EGLConfig config, EGLint attribute) {
  EGLint value = 0;
  return eglGetConfigAttrib(display, config, attribute, &value) ? value : 0;
}

}  // namespace

void* OpenEglDisplay(Display* display, int screen) {
  // The X11 platform by name: a bare eglGetDisplay would have to guess
  // what kind of display the pointer is, and would only know the default
  // screen.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasWord(client, "EGL_EXT_platform_base") || !HasWord(client, "EGL_EXT_platform_x11")) {
    return nullptr;
  }
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) return nullptr;
  const EGLint attributes[] = {EGL_PLATFORM_X11_SCREEN_EXT, screen, EGL_NONE};
  EGLDisplay egl = getPlatformDisplay(EGL_PLATFORM_X11_EXT, display, attributes);
  if (egl == EGL_NO_DISPLAY) return nullptr;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(egl, &major, &minor)) return nullptr;
  // Desktop OpenGL needs EGL 1.4; an ES-only driver has nothing to offer.
  if (major < 1 || (major == 1 && minor < 4) ||
      !HasWord(eglQueryString(egl, EGL_CLIENT_APIS), "OpenGL") || !eglBindAPI(EGL_OPENGL_API)) {
    eglTerminate(egl);
    return nullptr;
  }
  return egl;
}

void CloseEglDisplay(void* eglDisplay) {
  if (eglDisplay == nullptr) return;
  eglTerminate(static_cast<EGLDisplay>(eglDisplay));
  eglReleaseThread();
}

XVisualInfo* ChooseEglSaverConfig(void* eglDisplay, Display* display, int screen,
                                  VisualID preferred, void** config) {
  auto egl = static_cast<EGLDisplay>(eglDisplay);
  EGLint count = 0;
  if (!eglGetConfigs(egl, nullptr, 0, &count) || count <= 0) return nullptr;
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  if (!eglGetConfigs(egl, configs.data(), count, &count)) return nullptr;
  configs.resize(static_cast<size_t>(count));

  XVisualInfo pattern{};
  pattern.screen = screen;
  int visualCount = 0;
  XVisualInfo* visuals = XGetVisualInfo(display, VisualScreenMask, &pattern, &visualCount);
  if (visuals == nullptr) return nullptr;

  // The same rule as for GLX visuals. A window surface is double-buffered;
  // EGL has no accumulation or auxiliary buffers.
  EGLConfig best = nullptr;
  const XVisualInfo* bestVisual = nullptr;
  long bestPenalty = 0;
  for (EGLConfig candidate : configs) {
    if ((Attribute(egl, candidate, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) == 0 ||
        (Attribute(egl, candidate, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) == 0 ||
        Attribute(egl, candidate, EGL_COLOR_BUFFER_TYPE) != EGL_RGB_BUFFER ||
        Attribute(egl, candidate, EGL_LEVEL) != 0) {
      continue;
    }
    const auto id = static_cast<VisualID>(Attribute(egl, candidate, EGL_NATIVE_VISUAL_ID));
    const XVisualInfo* visual = nullptr;
    for (int i = 0; i < visualCount && visual == nullptr; ++i) {
      if (visuals[i].visualid == id) visual = &visuals[i];
    }
    if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor)) {
      continue;
    }
    const long penalty =
        SaverVisualPenalty(*visual, preferred,
                           Attribute(egl, candidate, EGL_DEPTH_SIZE) +
                               Attribute(egl, candidate, EGL_STENCIL_SIZE));
    if (bestVisual == nullptr || penalty < bestPenalty) {
      best = candidate;
      bestVisual = visual;
      bestPenalty = penalty;
    }
  }
  XVisualInfo* chosen = nullptr;
  if (bestVisual != nullptr) {
    pattern.visualid = bestVisual->visualid;
    chosen = XGetVisualInfo(display, VisualScreenMask | VisualIDMask, &pattern, &visualCount);
    if (chosen != nullptr) *config = best;
  }
  XFree(visuals);
  return chosen;
}

}  // namespace vorlash
