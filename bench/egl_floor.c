/* The least a GL program pays per frame on this display and driver: a
 * full-screen window with an EGL window surface and context, as the saver
 * and gleidescope draw through, and per frame the event poll, a clear, the
 * buffer swap and a 33 ms sleep, nothing drawn. scripts/bench measures it
 * beside the saver and gleidescope, so that what each program adds above it
 * can be read off. Runs until it is killed. */
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <time.h>

static int Fail(const char* why) {
  fprintf(stderr, "vorlash-egl-floor: %s\n", why);
  return 1;
}

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return Fail("no X display");
  const int screen = DefaultScreen(display);
  PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
      (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
  if (getPlatformDisplay == NULL) return Fail("no eglGetPlatformDisplayEXT");
  const EGLint where[] = {EGL_PLATFORM_X11_SCREEN_EXT, screen, EGL_NONE};
  EGLDisplay egl = getPlatformDisplay(EGL_PLATFORM_X11_EXT, display, where);
  if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, NULL, NULL) || !eglBindAPI(EGL_OPENGL_API)) {
    return Fail("no EGL for desktop OpenGL");
  }
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  if (!eglChooseConfig(egl, wanted, &config, 1, &count) || count < 1) return Fail("no config");
  EGLint visualId = 0;
  eglGetConfigAttrib(egl, config, EGL_NATIVE_VISUAL_ID, &visualId);
  XVisualInfo pattern = {0};
  pattern.visualid = (VisualID)visualId;
  int visuals = 0;
  XVisualInfo* visual = XGetVisualInfo(display, VisualIDMask, &pattern, &visuals);
  if (visual == NULL) return Fail("no visual for the config");

  const Window root = RootWindow(display, screen);
  XSetWindowAttributes set = {0};
  set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  set.override_redirect = True;
  set.event_mask = KeyPressMask | StructureNotifyMask;
  const Window window = XCreateWindow(
      display, root, 0, 0, (unsigned)DisplayWidth(display, screen),
      (unsigned)DisplayHeight(display, screen), 0, visual->depth, InputOutput, visual->visual,
      CWColormap | CWOverrideRedirect | CWEventMask, &set);
  EGLSurface surface = eglCreateWindowSurface(egl, config, (EGLNativeWindowType)window, NULL);
  EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, NULL);
  if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
      !eglMakeCurrent(egl, surface, surface, context)) {
    return Fail("no GL context");
  }
  XMapRaised(display, window);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    eglSwapBuffers(egl, surface);
    const struct timespec pause = {0, 33 * 1000000L};
    nanosleep(&pause, NULL);
  }
}
