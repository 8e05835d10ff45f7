/*
 * Opens an EGL display for one X screen and picks the config whose X visual suits the saver's
 * window. ChooseEglSaverConfig reads the attributes of the display's configs, fetches the screen's
 * visuals and hands both to RankEglConfigs, which makes no EGL or X calls and answers with an
 * index. That index leads back to the EGL config and to the visual the caller receives.
 */
#include "platform/x11/egl_config.h"

#include <vector>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/x11/xlib.h"  // after every X header

#include "platform/x11/glx_visual.h"

namespace vorlash {
void* OpenEglDisplay(Display* display, int screen) {
  // The X11 platform by name: a bare eglGetDisplay would have to guess
  // what kind of display the pointer is, and would only know the default
  // screen.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasWord(client, "EGL_EXT_platform_base") || !HasWord(client, "EGL_EXT_platform_x11")) {
    return nullptr;
  }
  // The extension check has to come first, since eglGetProcAddress may return a non-null pointer
  // even for a function that the EGL library does not support.
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) return nullptr;
  const EGLint attributes[] = {EGL_PLATFORM_X11_SCREEN_EXT, screen, EGL_NONE};
  EGLDisplay egl = getPlatformDisplay(EGL_PLATFORM_X11_EXT, display, attributes);
  if (egl == EGL_NO_DISPLAY) return nullptr;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(egl, &major, &minor)) return nullptr;
  // An ES-only driver has nothing to offer.
  if (!EglOffersDesktopGl(major, minor, eglQueryString(egl, EGL_CLIENT_APIS)) ||
      !eglBindAPI(EGL_OPENGL_API)) {
    // The caller gets null and so has nothing to close; the display initialised above is ended
    // here.
    eglTerminate(egl);
    return nullptr;
  }
  return egl;
}

XVisualInfo* ChooseEglSaverConfig(void* eglDisplay, Display* display, int screen,
                                  VisualID preferred, void** config) {
  auto egl = static_cast<EGLDisplay>(eglDisplay);
  const std::vector<EGLConfig> configs = EglConfigs(egl);
  if (configs.empty()) return nullptr;

  // facts[i] describes configs[i], so the index from the ranking holds for both vectors.
  std::vector<EglConfigFacts> facts(configs.size());
  for (size_t i = 0; i < configs.size(); ++i) {
    facts[i].surfaceType = EglConfigAttribute(egl, configs[i], EGL_SURFACE_TYPE);
    facts[i].renderableType = EglConfigAttribute(egl, configs[i], EGL_RENDERABLE_TYPE);
    facts[i].colorBufferType = EglConfigAttribute(egl, configs[i], EGL_COLOR_BUFFER_TYPE);
    facts[i].level = EglConfigAttribute(egl, configs[i], EGL_LEVEL);
    facts[i].visual = static_cast<VisualID>(EglConfigAttribute(egl, configs[i], EGL_NATIVE_VISUAL_ID));
    facts[i].depthSize = EglConfigAttribute(egl, configs[i], EGL_DEPTH_SIZE);
    facts[i].stencilSize = EglConfigAttribute(egl, configs[i], EGL_STENCIL_SIZE);
  }

  XVisualInfo pattern{};
  pattern.screen = screen;
  int visualCount = 0;
  XVisualInfo* visuals = XGetVisualInfo(display, VisualScreenMask, &pattern, &visualCount);
  if (visuals == nullptr) return nullptr;
  // The answer is an index into facts, not into visuals, so the visual list can be freed before it
  // is used.
  const int best = RankEglConfigs(facts, visuals, visualCount, preferred);
  XFree(visuals);
  if (best < 0) return nullptr;

  // Asking again by id gives the caller a visual of its own to free, apart from the list released
  // above.
  pattern.visualid = facts[static_cast<size_t>(best)].visual;
  XVisualInfo* chosen =
      XGetVisualInfo(display, VisualScreenMask | VisualIDMask, &pattern, &visualCount);
  if (chosen != nullptr) *config = configs[static_cast<size_t>(best)];
  return chosen;
}

int RankEglConfigs(const std::vector<EglConfigFacts>& configs, const XVisualInfo* visuals,
                   int visualCount, VisualID preferred) {
  int best = -1;
  long bestPenalty = 0;
  for (size_t c = 0; c < configs.size(); ++c) {
    const EglConfigFacts& config = configs[c];
    // The first two attributes are bit masks and need only contain the wanted bit; the other two
    // must match exactly, level 0 being the main plane.
    if ((config.surfaceType & EGL_WINDOW_BIT) == 0 ||
        (config.renderableType & EGL_OPENGL_BIT) == 0 ||
        config.colorBufferType != EGL_RGB_BUFFER || config.level != 0) {
      continue;
    }
    const XVisualInfo* visual = nullptr;
    for (int i = 0; i < visualCount && visual == nullptr; ++i) {
      if (visuals[i].visualid == config.visual) visual = &visuals[i];
    }
    if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor)) {
      continue;
    }
    // On the same visual, a config with 24 depth and 8 stencil bits costs 32 more than one with
    // neither.
    const long penalty =
        SaverVisualPenalty(*visual, preferred, config.depthSize + config.stencilSize);
    // The strict comparison keeps the earlier config on a tie.
    if (best < 0 || penalty < bestPenalty) {
      best = static_cast<int>(c);
      bestPenalty = penalty;
    }
  }
  return best;
}

}  // namespace vorlash
