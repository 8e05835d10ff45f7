// The EGL calls that both window systems' set-up makes the same way.
#pragma once

#include <cstddef>
#include <vector>

#include <EGL/egl.h>

namespace vorlash {

// One attribute of a config; 0 where EGL answers nothing.
EGLint EglConfigAttribute(EGLDisplay display, EGLConfig config, EGLint attribute);

// Every config of the display; empty when EGL lists none.
std::vector<EGLConfig> EglConfigs(EGLDisplay display);

// Gives back a display that was initialised; harmless for null.
void CloseEglDisplay(void* eglDisplay);

}  // namespace vorlash
