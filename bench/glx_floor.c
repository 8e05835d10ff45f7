/* The least a GL program pays per frame on this display and driver: a
 * full-screen window with a double-buffered context, and per frame the
 * event poll, a clear, the buffer swap and a 33 ms sleep, nothing drawn.
 * scripts/bench measures it beside the saver and gleidescope, so that what
 * each program adds above it can be read off. Runs until it is killed. */
#include <GL/gl.h>
#include <GL/glx.h>
#include <stdio.h>
#include <time.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "vorlash-glx-floor: no X display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
  XVisualInfo* visual = glXChooseVisual(display, screen, attributes);
  if (visual == NULL) {
    fprintf(stderr, "vorlash-glx-floor: no double-buffered RGBA visual\n");
    return 1;
  }
  const Window root = RootWindow(display, screen);
  XSetWindowAttributes set = {0};
  set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  set.override_redirect = True;
  set.event_mask = KeyPressMask | StructureNotifyMask;
  const Window window = XCreateWindow(
      display, root, 0, 0, (unsigned)DisplayWidth(display, screen),
      (unsigned)DisplayHeight(display, screen), 0, visual->depth, InputOutput, visual->visual,
      CWColormap | CWOverrideRedirect | CWEventMask, &set);
  GLXContext context = glXCreateContext(display, visual, NULL, True);
  if (context == NULL || !glXMakeCurrent(display, window, context)) {
    fprintf(stderr, "vorlash-glx-floor: no GL context\n");
    return 1;
  }
  XMapRaised(display, window);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glXSwapBuffers(display, window);
    const struct timespec pause = {0, 33 * 1000000L};
    nanosleep(&pause, NULL);
  }
}
