/*
 * Turns a Wayland connection into an initialised EGL display that can draw desktop OpenGL, and
 * picks the framebuffer config for the saver's window. OpenWaylandEgl goes step by step and stops
 * at the first failure, leaving the reason in *why and ending a display it had already
 * initialised. The choice of a config is split: ChooseWaylandEglConfig reads the attributes from
 * EGL into plain structs, and RankWaylandEglConfigs decides on those without calling EGL.
 * OpenWaylandEgl only proves that such a config exists, so its caller asks for the config again.
 */
#include "platform/wayland/wayland_egl.h"

#include <cstdio>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-client-core.h>

#include "platform/linux/egl_display.h"
#include "platform/linux/egl_words.h"

namespace vorlash {
namespace {

EGLDisplay PlatformDisplay(wl_display* display) {
  // The Wayland platform by name where EGL can be told it; a bare
  // eglGetDisplay has to guess what the pointer is.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  // The base extension brings the entry point, the platform extension the enum for Wayland. The
  // EXT and KHR names share one enum value, so either will do.
  if (HasWord(client, "EGL_EXT_platform_base") &&
      (HasWord(client, "EGL_EXT_platform_wayland") || HasWord(client, "EGL_KHR_platform_wayland"))) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay != nullptr) {
      return getPlatformDisplay(EGL_PLATFORM_WAYLAND_EXT, display, nullptr);
    }
  }
  return eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
}

}  // namespace

// eglGetError also resets the error, so call this once, directly after the EGL call that failed; a
// second call would answer EGL_SUCCESS.
std::string EglErrorName() {
  const EGLint error = eglGetError();
  switch (error) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    default: {
      char text[32];
      std::snprintf(text, sizeof text, "EGL error 0x%x", static_cast<unsigned>(error));
      return text;
    }
  }
}

void* OpenWaylandEgl(wl_display* display, std::string* why) {
  EGLDisplay egl = PlatformDisplay(display);
  if (egl == EGL_NO_DISPLAY) {
    *why = "EGL has no display for the Wayland compositor";
    return nullptr;
  }
  EGLint major = 0, minor = 0;
  // A display that did not initialise has nothing to end, so this path skips the eglTerminate that
  // the later ones need.
  if (!eglInitialize(egl, &major, &minor)) {
    *why = "EGL cannot start on the Wayland compositor (eglInitialize: " + EglErrorName() + ")";
    return nullptr;
  }
  // An ES-only driver has nothing to offer.
  if (!EglOffersDesktopGl(major, minor, eglQueryString(egl, EGL_CLIENT_APIS)) ||
      !eglBindAPI(EGL_OPENGL_API)) {
    *why = "EGL offers no desktop OpenGL on the Wayland compositor";
    eglTerminate(egl);
    return nullptr;
  }
  if (ChooseWaylandEglConfig(egl) == nullptr) {
    *why = "EGL has no window config with 8-bit red, green and blue and no alpha on the Wayland "
           "compositor";
    eglTerminate(egl);
    return nullptr;
  }
  return egl;
}

void* ChooseWaylandEglConfig(void* eglDisplay) {
  auto egl = static_cast<EGLDisplay>(eglDisplay);
  const std::vector<EGLConfig> configs = EglConfigs(egl);
  if (configs.empty()) return nullptr;
  // Runs parallel to configs, so the index the ranking returns is also the index of the config.
  std::vector<WaylandEglConfigFacts> facts(configs.size());
  for (size_t i = 0; i < configs.size(); ++i) {
    facts[i].surfaceType = EglConfigAttribute(egl, configs[i], EGL_SURFACE_TYPE);
    facts[i].renderableType = EglConfigAttribute(egl, configs[i], EGL_RENDERABLE_TYPE);
    facts[i].colorBufferType = EglConfigAttribute(egl, configs[i], EGL_COLOR_BUFFER_TYPE);
    facts[i].red = EglConfigAttribute(egl, configs[i], EGL_RED_SIZE);
    facts[i].green = EglConfigAttribute(egl, configs[i], EGL_GREEN_SIZE);
    facts[i].blue = EglConfigAttribute(egl, configs[i], EGL_BLUE_SIZE);
    facts[i].alpha = EglConfigAttribute(egl, configs[i], EGL_ALPHA_SIZE);
    facts[i].depth = EglConfigAttribute(egl, configs[i], EGL_DEPTH_SIZE);
    facts[i].stencil = EglConfigAttribute(egl, configs[i], EGL_STENCIL_SIZE);
  }
  const int best = RankWaylandEglConfigs(facts);
  return best < 0 ? nullptr : configs[static_cast<size_t>(best)];
}

int RankWaylandEglConfigs(const std::vector<WaylandEglConfigFacts>& configs) {
  int best = -1;
  int bestBits = 0;
  for (size_t i = 0; i < configs.size(); ++i) {
    const WaylandEglConfigFacts& config = configs[i];
    if ((config.surfaceType & EGL_WINDOW_BIT) == 0 ||
        (config.renderableType & EGL_OPENGL_BIT) == 0 ||
        config.colorBufferType != EGL_RGB_BUFFER || config.red != 8 || config.green != 8 ||
        config.blue != 8 || config.alpha != 0) {
      continue;
    }
    const int bits = config.depth + config.stencil;
    // The strict comparison keeps the first of equals: with depth plus stencil of 32, 0 and 0,
    // index 1 wins over index 2.
    if (best < 0 || bits < bestBits) {
      best = static_cast<int>(i);
      bestBits = bits;
    }
  }
  return best;
}

}  // namespace vorlash
