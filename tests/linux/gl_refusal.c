/* Preloaded into the saver to make one step of its GL set-up fail, as a
 * driver may: VORLASH_REFUSE=create answers no context, make-current
 * refuses to make one current, both through EGL and through GLX;
 * egl-surface, egl-create and egl-make-current refuse the step through EGL
 * only (egl-surface: no window surface).
 * Everything else reaches the real library. */
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

/* Puts wrappers in front of the GLX and EGL set-up calls; each asks here whether its step is to
   fail. If so it returns the API's own failure value without calling the driver, so nothing is
   created that would need destroying. Otherwise it looks up the real function and passes the
   arguments and result through unchanged. The variable is read at each call and must equal one
   step's name exactly, so one run refuses one step name, and an unset variable refuses nothing. */
static int Refuses(const char* step) {
  const char* refuse = getenv("VORLASH_REFUSE");
  return refuse != NULL && strcmp(refuse, step) == 0;
}

GLXContext glXCreateContext(Display* display, XVisualInfo* visual, GLXContext share, Bool direct) {
  if (Refuses("create")) return NULL;
  /* RTLD_NEXT finds the definition after this library in the search order. A plain lookup could
     return this wrapper itself and recurse without end. */
  GLXContext (*real)(Display*, XVisualInfo*, GLXContext, Bool) =
      (GLXContext(*)(Display*, XVisualInfo*, GLXContext, Bool))dlsym(RTLD_NEXT, "glXCreateContext");
  return real(display, visual, share, direct);
}

/* The GLXFBConfig way to a context answers to the same step name, so "create" holds whichever call
   the program uses. */
GLXContext glXCreateNewContext(Display* display, GLXFBConfig config, int type, GLXContext share,
                               Bool direct) {
  if (Refuses("create")) return NULL;
  GLXContext (*real)(Display*, GLXFBConfig, int, GLXContext, Bool) =
      (GLXContext(*)(Display*, GLXFBConfig, int, GLXContext, Bool))dlsym(RTLD_NEXT,
                                                                         "glXCreateNewContext");
  return real(display, config, type, share, direct);
}

Bool glXMakeCurrent(Display* display, GLXDrawable drawable, GLXContext context) {
  /* Releasing (no context) always works, so take-down still runs. */
  if (context != NULL && Refuses("make-current")) return False;
  Bool (*real)(Display*, GLXDrawable, GLXContext) =
      (Bool(*)(Display*, GLXDrawable, GLXContext))dlsym(RTLD_NEXT, "glXMakeCurrent");
  return real(display, drawable, context);
}

Bool glXMakeContextCurrent(Display* display, GLXDrawable draw, GLXDrawable read, GLXContext context) {
  /* As in glXMakeCurrent, a null context means release and is passed on even while the step is
     refused. */
  if (context != NULL && Refuses("make-current")) return False;
  Bool (*real)(Display*, GLXDrawable, GLXDrawable, GLXContext) =
      (Bool(*)(Display*, GLXDrawable, GLXDrawable, GLXContext))dlsym(RTLD_NEXT,
                                                                     "glXMakeContextCurrent");
  return real(display, draw, read, context);
}

EGLSurface eglCreateWindowSurface(EGLDisplay display, EGLConfig config,
                                  EGLNativeWindowType window, const EGLint* attributes) {
  /* Has no shared name with GLX: a program that falls back from EGL to GLX can still succeed
     there. */
  if (Refuses("egl-surface")) return EGL_NO_SURFACE;
  EGLSurface (*real)(EGLDisplay, EGLConfig, EGLNativeWindowType, const EGLint*) =
      (EGLSurface(*)(EGLDisplay, EGLConfig, EGLNativeWindowType, const EGLint*))dlsym(
          RTLD_NEXT, "eglCreateWindowSurface");
  return real(display, config, window, attributes);
}

EGLContext eglCreateContext(EGLDisplay display, EGLConfig config, EGLContext share,
                            const EGLint* attributes) {
  /* "create" also stops the two GLX calls above, while "egl-create" stops only this one and leaves
     GLX able to give a context. */
  if (Refuses("create") || Refuses("egl-create")) return EGL_NO_CONTEXT;
  EGLContext (*real)(EGLDisplay, EGLConfig, EGLContext, const EGLint*) =
      (EGLContext(*)(EGLDisplay, EGLConfig, EGLContext, const EGLint*))dlsym(RTLD_NEXT,
                                                                           "eglCreateContext");
  return real(display, config, share, attributes);
}

EGLBoolean eglMakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read,
                          EGLContext context) {
  /* EGL_NO_CONTEXT releases the current context, which must go through for clean-up to work.
     Binding a real one fails under either name, the second leaving GLX alone. */
  if (context != EGL_NO_CONTEXT && (Refuses("make-current") || Refuses("egl-make-current"))) {
    return EGL_FALSE;
  }
  EGLBoolean (*real)(EGLDisplay, EGLSurface, EGLSurface, EGLContext) =
      (EGLBoolean(*)(EGLDisplay, EGLSurface, EGLSurface, EGLContext))dlsym(RTLD_NEXT,
                                                                         "eglMakeCurrent");
  return real(display, draw, read, context);
}
