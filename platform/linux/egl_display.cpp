#include "platform/linux/egl_display.h"

namespace vorlash {

EGLint EglConfigAttribute(EGLDisplay display, EGLConfig config, EGLint attribute) {
  EGLint value = 0;
  return eglGetConfigAttrib(display, config, attribute, &value) ? value : 0;
}

std::vector<EGLConfig> EglConfigs(EGLDisplay display) {
  EGLint count = 0;
  if (!eglGetConfigs(display, nullptr, 0, &count) || count <= 0) return {};
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  if (!eglGetConfigs(display, configs.data(), count, &count) || count < 0) return {};
  configs.resize(static_cast<size_t>(count));
  return configs;
}

void CloseEglDisplay(void* eglDisplay) {
  if (eglDisplay == nullptr) return;
  eglTerminate(static_cast<EGLDisplay>(eglDisplay));
  eglReleaseThread();
}

}  // namespace vorlash
