// GoogleTest before any X header, whose macros (None) it would trip on.
#include <gtest/gtest.h>

#include "tests/linux/fake_gl_server.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/x11/xlib.h"  // after every X header

namespace vorlash::fake {

// Stands in for the Xlib, GLX and EGL calls of the visual choice by defining functions of the same
// names. Each one takes its answer from this single global and records there what it was asked or
// gave out. A test assigns a fresh Server, fills in visuals or configs, runs the code under test
// and then reads the counters, so state left from an earlier test would falsify them. Wrong EGL
// handles mostly show up as failed expectations inside the fakes, not as error returns.
Server server;

namespace {

// Only its address is used: a non-null handle that no other object shares, so a display from
// elsewhere is told apart.
int g_eglDisplay = 0;

// Points into server.visuals, so the result holds only until that vector changes. The first of two
// equal ids wins.
const Visual* FindVisual(VisualID id) {
  for (const Visual& v : server.visuals) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

// Undoes the numbering of eglGetConfigs: with three configs, handle 3 is configs[2], while 0 and 4
// give null.
const Config* FindConfig(EGLConfig handle) {
  const auto place = reinterpret_cast<uintptr_t>(handle);
  if (place < 1 || place > server.egl.configs.size()) return nullptr;
  return &server.egl.configs[place - 1];
}

EGLDisplay EGLAPIENTRY GetPlatformDisplay(EGLenum platform, void* native, const EGLint* attributes) {
  EXPECT_EQ(platform, static_cast<EGLenum>(EGL_PLATFORM_X11_EXT));
  EXPECT_NE(native, nullptr);
  // The list is key and value pairs ended by EGL_NONE, hence the step of two. A null list is
  // allowed and leaves screenAsked as it was.
  for (const EGLint* a = attributes; a != nullptr && *a != EGL_NONE; a += 2) {
    if (a[0] == EGL_PLATFORM_X11_SCREEN_EXT) server.egl.screenAsked = a[1];
  }
  return server.egl.display ? EglDisplay() : EGL_NO_DISPLAY;
}

}  // namespace

void* EglDisplay() { return &g_eglDisplay; }

}  // namespace vorlash::fake

using vorlash::fake::server;

extern "C" {

// The visual list.

XVisualInfo* XGetVisualInfo(Display*, long mask, XVisualInfo* pattern, int* count) {
  *count = 0;
  if (!server.listsAnswer) return nullptr;
  std::vector<XVisualInfo> matching;
  for (const vorlash::fake::Visual& v : server.visuals) {
    // A field of the pattern counts only when its mask bit is set, so a mask of 0 matches every
    // visual.
    if ((mask & VisualScreenMask) && v.screen != pattern->screen) continue;
    if ((mask & VisualIDMask) && v.id != pattern->visualid) continue;
    XVisualInfo info{};
    info.visualid = v.id;
    info.screen = v.screen;
    info.c_class = v.visualClass;
    info.depth = v.depth;
    info.red_mask = v.redMask;
    info.green_mask = v.greenMask;
    info.blue_mask = v.blueMask;
    matching.push_back(info);
  }
  // No match gives null and a count of 0, never an empty array, so the caller has nothing to free
  // and handedOut stays put.
  if (matching.empty()) return nullptr;
  // Of its exact size, so that a read past it is the sanitizers' to see.
  auto* list = new XVisualInfo[matching.size()];
  std::copy(matching.begin(), matching.end(), list);
  *count = static_cast<int>(matching.size());
  ++server.handedOut;
  return list;
}

// Takes only arrays made by XGetVisualInfo, since delete[] needs the type that new[] used. A list
// freed twice or never leaves handedOut off zero.
int XFree(void* data) {
  --server.handedOut;
  delete[] static_cast<XVisualInfo*>(data);
  return 1;
}

// GLX.

Bool glXQueryExtension(Display*, int* errorBase, int* eventBase) {
  *errorBase = 160;
  *eventBase = 90;
  return server.glx ? True : False;
}

int glXGetConfig(Display*, XVisualInfo* info, int attribute, int* value) {
  const vorlash::fake::Visual* v = vorlash::fake::FindVisual(info->visualid);
  if (v == nullptr) return GLX_BAD_VISUAL;
  // Noted before the failing check, so a visual whose attribute goes unanswered still counts as
  // asked.
  server.asked.insert(v->id);
  // On this path *value is left untouched. The default failing of 0 equals none of the attributes
  // answered below.
  if (attribute == v->failing) return GLX_BAD_ATTRIBUTE;
  switch (attribute) {
    case GLX_USE_GL: *value = 1; return 0;
    case GLX_RGBA: *value = 1; return 0;
    case GLX_DOUBLEBUFFER: *value = v->doubleBuffer; return 0;
    case GLX_LEVEL: *value = v->level; return 0;
    case GLX_STEREO: *value = v->stereo; return 0;
    case GLX_DEPTH_SIZE: *value = v->depthSize; return 0;
    case GLX_STENCIL_SIZE: *value = v->stencilSize; return 0;
    case GLX_ACCUM_RED_SIZE: *value = v->accumRedSize; return 0;
    case GLX_AUX_BUFFERS: *value = v->auxBuffers; return 0;
  }
  return GLX_BAD_ATTRIBUTE;
}

// EGL.

const char* EGLAPIENTRY eglQueryString(EGLDisplay display, EGLint name) {
  // Client extensions are asked without a display, so this must come before the checks that demand
  // an initialised one.
  if (display == EGL_NO_DISPLAY && name == EGL_EXTENSIONS) {
    return server.egl.clientExtensions.c_str();
  }
  EXPECT_EQ(display, vorlash::fake::EglDisplay());
  EXPECT_GT(server.egl.initialized, 0) << "a display is asked before it is initialised";
  return name == EGL_CLIENT_APIS ? server.egl.clientApis.c_str() : nullptr;
}

__eglMustCastToProperFunctionPointerType EGLAPIENTRY eglGetProcAddress(const char* name) {
  // Turning getPlatformDisplay off hides the entry point even while the extension string still
  // names the platform.
  if (std::strcmp(name, "eglGetPlatformDisplayEXT") != 0 || !server.egl.getPlatformDisplay) {
    return nullptr;
  }
  return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(
      &vorlash::fake::GetPlatformDisplay);
}

EGLBoolean EGLAPIENTRY eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor) {
  EXPECT_EQ(display, vorlash::fake::EglDisplay());
  // A refusal leaves the version unwritten and the count unraised, so no eglTerminate is owed for
  // it.
  if (!server.egl.initializes) return EGL_FALSE;
  *major = server.egl.major;
  *minor = server.egl.minor;
  ++server.egl.initialized;
  return EGL_TRUE;
}

EGLBoolean EGLAPIENTRY eglBindAPI(EGLenum api) {
  // Recorded even when the binding is then refused.
  server.egl.boundApi = api;
  return server.egl.bindsApi ? EGL_TRUE : EGL_FALSE;
}

EGLBoolean EGLAPIENTRY eglTerminate(EGLDisplay display) {
  EXPECT_EQ(display, vorlash::fake::EglDisplay());
  // One call ends every initialisation, as in EGL: after two eglInitialize calls a single
  // eglTerminate brings the count to 0.
  server.egl.initialized = 0;
  return EGL_TRUE;
}

EGLBoolean EGLAPIENTRY eglReleaseThread() {
  ++server.egl.threadsReleased;
  return EGL_TRUE;
}

EGLBoolean EGLAPIENTRY eglGetConfigs(EGLDisplay display, EGLConfig* configs, EGLint size,
                                     EGLint* count) {
  EXPECT_EQ(display, vorlash::fake::EglDisplay());
  if (!server.egl.configsAnswer) return EGL_FALSE;
  const auto total = static_cast<EGLint>(server.egl.configs.size());
  // Without an array, EGL answers how many there are, whatever the size.
  if (configs == nullptr) {
    *count = total;
    return EGL_TRUE;
  }
  *count = std::min(size, total);
  // Handles start at 1 because 0 would be EGL_NO_CONFIG. With five configs and a size of 2,
  // handles 1 and 2 are written and the count is 2.
  for (EGLint i = 0; i < *count; ++i) configs[i] = reinterpret_cast<EGLConfig>(uintptr_t(i + 1));
  return EGL_TRUE;
}

EGLBoolean EGLAPIENTRY eglGetConfigAttrib(EGLDisplay display, EGLConfig handle, EGLint attribute,
                                          EGLint* value) {
  const vorlash::fake::Config* config = vorlash::fake::FindConfig(handle);
  // A foreign display or unknown handle is answered with EGL_FALSE here, without failing the test.
  if (display != vorlash::fake::EglDisplay() || config == nullptr) return EGL_FALSE;
  if (attribute == config->failing) return EGL_FALSE;
  switch (attribute) {
    case EGL_SURFACE_TYPE: *value = config->surfaceType; return EGL_TRUE;
    case EGL_RENDERABLE_TYPE: *value = config->renderableType; return EGL_TRUE;
    case EGL_COLOR_BUFFER_TYPE: *value = config->colorBufferType; return EGL_TRUE;
    case EGL_LEVEL: *value = config->level; return EGL_TRUE;
    case EGL_NATIVE_VISUAL_ID: *value = static_cast<EGLint>(config->visual); return EGL_TRUE;
    case EGL_DEPTH_SIZE: *value = config->depthSize; return EGL_TRUE;
    case EGL_STENCIL_SIZE: *value = config->stencilSize; return EGL_TRUE;
  }
  return EGL_FALSE;
}

}  // extern "C"
