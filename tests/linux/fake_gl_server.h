// An X server's visual list, GLX and EGL, as the visual choice asks them,
// set up by each test: the real ones offer one fixed set of visuals and
// configs. Every list handed out must come back.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/x11/xlib.h"

namespace vorlash::fake {

struct Visual {
  VisualID id;
  int screen = 0;
  int visualClass = TrueColor;
  int depth = 24;  // more than the masks' bits: alpha
  unsigned long redMask = 0xff0000, greenMask = 0xff00, blueMask = 0xff;
  // What GLX says of it.
  int doubleBuffer = 1;
  int level = 0;
  int stereo = 0;
  int depthSize = 0, stencilSize = 0, accumRedSize = 0, auxBuffers = 0;
  int failing = 0;  // an attribute GLX does not answer for this visual
};

// An EGL config; its handle is its place in the list, from 1.
struct Config {
  VisualID visual;
  int surfaceType;
  int renderableType;
  int colorBufferType;
  int level = 0;
  int depthSize = 0, stencilSize = 0;
  int failing = 0;  // an attribute EGL does not answer for this config
};

struct Egl {
  std::string clientExtensions = "EGL_EXT_platform_base EGL_EXT_platform_x11";
  bool getPlatformDisplay = true;
  bool display = true;  // the X11 platform gives a display
  bool initializes = true;
  int major = 1, minor = 5;
  std::string clientApis = "OpenGL OpenGL_ES";
  bool bindsApi = true;
  bool configsAnswer = true;
  std::vector<Config> configs;

  int screenAsked = -1;
  unsigned boundApi = 0;
  int initialized = 0;  // initialisations not yet terminated
  int threadsReleased = 0;
};

struct Server {
  bool glx = true;
  bool listsAnswer = true;
  std::vector<Visual> visuals;
  int handedOut = 0;
  std::set<VisualID> asked;  // the visuals GLX was asked about
  Egl egl;
};

// What the fakes answer, and what they were asked.
extern Server server;

// The display handle EGL hands out.
void* EglDisplay();

}  // namespace vorlash::fake
