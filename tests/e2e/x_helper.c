/* The X chores of the end-to-end tests that xdotool does not cover.
 *
 *   x_helper parent X Y W H BORDER [argb] [managed]
 *                                    make a mapped top-level window, print
 *                                    its id in decimal; then "destroy" on
 *                                    standard input destroys it, and the end
 *                                    of input ends the program (which takes
 *                                    any window still there with it); with
 *                                    "argb" of a depth-32 visual, as a
 *                                    compositing desktop's windows may be;
 *                                    with "managed" left to a window manager
 *                                    (else override-redirect)
 *   x_helper alpha ID                print the least and the greatest alpha
 *                                    byte of the pixels of depth-32 window ID
 *   x_helper warp X Y                put the pointer at X, Y of the root
 *   x_helper pointer                 print the pointer's root position
 *   x_helper set-active ID           name ID in the root's _NET_ACTIVE_WINDOW
 *   x_helper cursor-opaque           print how many pixels of the current
 *                                    cursor image are not fully transparent
 *   x_helper wm-close ID             ask window ID to close, as a window
 *                                    manager's close button does
 *   x_helper add-monitor NAME PRIMARY X Y W H
 *                                    add a RandR monitor (PRIMARY 1 or 0)
 *   x_helper grabs                   print whether another client holds the
 *                                    keyboard and the pointer: "keyboard
 *                                    held pointer held", or "free" for either
 *   x_helper hold-grabs [focus|keyboard]
 *                                    hold the keyboard and the pointer, print
 *                                    "held", and let go of both once another
 *                                    client has asked for the keyboard (seen
 *                                    through RECORD), so that its first try
 *                                    fails for certain; with "focus", once
 *                                    another client has set the input focus
 *                                    instead; with "keyboard", hold the
 *                                    keyboard alone; then print "released"
 *   x_helper count-grabs [server]    print "recording", then, at the end of
 *                                    standard input, how many keyboard grabs
 *                                    (with "server": server grabs) all
 *                                    clients asked for meanwhile, or only
 *                                    the client of a window that a line of
 *                                    the input names
 *   x_helper keycode SYM             print the keycode that gives keysym SYM
 *   x_helper remap CODE SYM...       give keycode CODE the keysyms SYM...
 *   x_helper press CODE              press and release keycode CODE
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/Xproto.h>
#include <sys/select.h>

static Display* Open(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "x_helper: cannot open the display\n");
    exit(2);
  }
  return display;
}

static int Parent(int argc, char** argv) {
  if (argc < 7) return 2;
  int argb = 0, managed = 0, inside = 0;
  for (int i = 7; i < argc; ++i) {
    if (strcmp(argv[i], "argb") == 0) argb = 1;
    else if (strcmp(argv[i], "managed") == 0) managed = 1;
    else if (strcmp(argv[i], "inside") == 0) inside = 1;
    else return 2;
  }
  Display* display = Open();
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  Window window;
  if (argb) {
    XVisualInfo pattern;
    memset(&pattern, 0, sizeof pattern);
    pattern.screen = screen;
    pattern.depth = 32;
    pattern.class = TrueColor;
    int count = 0;
    XVisualInfo* visual =
        XGetVisualInfo(display, VisualScreenMask | VisualDepthMask | VisualClassMask, &pattern, &count);
    if (visual == NULL) {
      fprintf(stderr, "x_helper: no depth-32 visual\n");
      return 3;
    }
    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof attributes);
    attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    attributes.background_pixel = 0xffffffff;
    attributes.border_pixel = 0xff000000;
    window = XCreateWindow(display, root, atoi(argv[2]), atoi(argv[3]), (unsigned)atoi(argv[4]),
                           (unsigned)atoi(argv[5]), (unsigned)atoi(argv[6]), 32, InputOutput,
                           visual->visual, CWColormap | CWBackPixel | CWBorderPixel, &attributes);
    XFree(visual);
  } else {
    window = XCreateSimpleWindow(display, root, atoi(argv[2]), atoi(argv[3]),
                                 (unsigned)atoi(argv[4]), (unsigned)atoi(argv[5]),
                                 (unsigned)atoi(argv[6]), WhitePixel(display, screen),
                                 BlackPixel(display, screen));
  }
  XStoreName(display, window, "e2e parent");
  if (!managed) {
    /* Without a window manager this places the window where it was asked. */
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
  }
  XMapWindow(display, window);
  /* inside: the parent is a pane within that window, as a settings
     program's preview is; its id comes first, the window's second. */
  Window pane = window;
  if (inside) {
    pane = XCreateSimpleWindow(display, window, 10, 10, (unsigned)atoi(argv[4]) - 20,
                               (unsigned)atoi(argv[5]) - 20, 0, WhitePixel(display, screen),
                               BlackPixel(display, screen));
    XMapWindow(display, pane);
  }
  XSync(display, False);
  printf("%lu\n", (unsigned long)pane);
  if (inside) printf("%lu\n", (unsigned long)window);
  fflush(stdout);

  char line[64];
  while (fgets(line, sizeof line, stdin) != NULL) {
    if (strncmp(line, "destroy", 7) == 0) {
      XDestroyWindow(display, window);
      XSync(display, False);
      printf("destroyed\n");
      fflush(stdout);
    }
  }
  XCloseDisplay(display);
  return 0;
}

static int Alpha(int argc, char** argv) {
  if (argc < 3) return 2;
  Display* display = Open();
  const Window window = (Window)strtoul(argv[2], NULL, 0);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.depth != 32) return 3;
  XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width,
                            (unsigned)attributes.height, AllPlanes, ZPixmap);
  if (image == NULL) return 3;
  unsigned long least = 255, greatest = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long alpha = (XGetPixel(image, x, y) >> 24) & 0xff;
      if (alpha < least) least = alpha;
      if (alpha > greatest) greatest = alpha;
    }
  }
  printf("%lu %lu\n", least, greatest);
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}

static int Warp(int argc, char** argv) {
  if (argc < 4) return 2;
  Display* display = Open();
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, atoi(argv[2]),
               atoi(argv[3]));
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

static int Pointer(void) {
  Display* display = Open();
  Window root, child;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                &mask);
  printf("%d %d\n", rootX, rootY);
  XCloseDisplay(display);
  return 0;
}

static int SetActive(int argc, char** argv) {
  if (argc < 3) return 2;
  Display* display = Open();
  Window active = (Window)strtoul(argv[2], NULL, 10);
  Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  XChangeProperty(display, DefaultRootWindow(display), property, XA_WINDOW, 32,
                  PropModeReplace, (unsigned char*)&active, 1);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

static int CursorOpaque(void) {
  Display* display = Open();
  int eventBase = 0, errorBase = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return 3;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == NULL) return 3;
  long opaque = 0;
  for (long i = 0; i < (long)image->width * image->height; ++i) {
    if ((image->pixels[i] >> 24) != 0) ++opaque;
  }
  printf("%ld\n", opaque);
  XFree(image);
  XCloseDisplay(display);
  return 0;
}

static int WmClose(int argc, char** argv) {
  if (argc < 3) return 2;
  Display* display = Open();
  Window window = (Window)strtoul(argv[2], NULL, 10);
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

static int AddMonitor(int argc, char** argv) {
  if (argc < 8) return 2;
  Display* display = Open();
  XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
  if (monitor == NULL) return 3;
  monitor->name = XInternAtom(display, argv[2], False);
  monitor->primary = atoi(argv[3]) != 0;
  monitor->automatic = False;
  monitor->x = atoi(argv[4]);
  monitor->y = atoi(argv[5]);
  monitor->width = atoi(argv[6]);
  monitor->height = atoi(argv[7]);
  monitor->mwidth = monitor->width / 4;
  monitor->mheight = monitor->height / 4;
  XRRSetMonitor(display, DefaultRootWindow(display), monitor);
  XRRFreeMonitors(monitor);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

/* A grab of our own fails with AlreadyGrabbed while another client holds one. */
static int Grabs(void) {
  Display* display = Open();
  const Window root = DefaultRootWindow(display);
  const int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  const int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime);
  if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
  if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
  XSync(display, False);
  printf("keyboard %s pointer %s\n", keyboard == AlreadyGrabbed ? "held" : "free",
         pointer == AlreadyGrabbed ? "held" : "free");
  XCloseDisplay(display);
  return 0;
}

/* RECORD: every client's requests of one kind, counted as the server
 * dispatches them. */
static int recording = 0; /* 1 once the server records */
static long recorded = 0;
static unsigned char recordedRequest = X_GrabKeyboard;
/* The resource base of the client of each request recorded, as many as fit. */
static XID askers[4096];

static void Recorded(XPointer unused, XRecordInterceptData* data) {
  (void)unused;
  if (data->category == XRecordStartOfData) recording = 1;
  if (data->category == XRecordFromClient && data->data_len > 0 &&
      data->data[0] == recordedRequest) {
    if (recorded < (long)(sizeof askers / sizeof askers[0])) askers[recorded] = data->id_base;
    ++recorded;
  }
  XRecordFreeData(data);
}

/* Takes in what was recorded, waiting up to 0.1 s for it; answers whether
 * standard input too (when watched) has something or has ended. */
static int TakeRecorded(Display* data, int watchInput) {
  XRecordProcessReplies(data);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(ConnectionNumber(data), &readable);
  if (watchInput) FD_SET(0, &readable);
  struct timeval tick = {0, 100000};
  if (select(ConnectionNumber(data) + 1, &readable, NULL, NULL, &tick) <= 0) return 0;
  XRecordProcessReplies(data);
  return watchInput && FD_ISSET(0, &readable);
}

static XRecordContext StartRecording(Display* control, Display* data) {
  int major = 0, minor = 0;
  if (!XRecordQueryVersion(control, &major, &minor)) return 0;
  XRecordClientSpec clients = XRecordAllClients;
  XRecordRange* range = XRecordAllocRange();
  if (range == NULL) return 0;
  range->core_requests.first = recordedRequest;
  range->core_requests.last = recordedRequest;
  XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
  XFree(range);
  XSync(control, False);
  if (context == 0 || !XRecordEnableContextAsync(data, context, Recorded, NULL)) return 0;
  while (!recording) TakeRecorded(data, 0);
  return context;
}

static void StopRecording(Display* control, Display* data, XRecordContext context) {
  XRecordDisableContext(control, context);
  XRecordFreeContext(control, context);
  XSync(control, False);
  XCloseDisplay(data);
}

static int HoldGrabs(int argc, char** argv) {
  const char* mode = argc > 2 ? argv[2] : "";
  if (strcmp(mode, "focus") == 0) recordedRequest = X_SetInputFocus;
  const int pointerToo = strcmp(mode, "keyboard") != 0;
  Display* control = Open();
  Display* data = Open();
  const Window root = DefaultRootWindow(control);
  if (XGrabKeyboard(control, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) !=
          GrabSuccess ||
      (pointerToo &&
       XGrabPointer(control, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                    None, CurrentTime) != GrabSuccess)) {
    return 3;
  }
  XSync(control, False);
  const XRecordContext context = StartRecording(control, data);
  if (context == 0) return 3;
  printf("held\n");
  fflush(stdout);
  /* The request is recorded once the server has dispatched it, so the
   * asker's try has met our grab before we let go. */
  while (recorded == 0) TakeRecorded(data, 0);
  XUngrabKeyboard(control, CurrentTime);
  if (pointerToo) XUngrabPointer(control, CurrentTime);
  StopRecording(control, data, context);
  printf("released\n");
  fflush(stdout);
  XCloseDisplay(control);
  return 0;
}

static int CountGrabs(int argc, char** argv) {
  if (argc > 2 && strcmp(argv[2], "server") == 0) recordedRequest = X_GrabServer;
  Display* control = Open();
  Display* data = Open();
  const XRecordContext context = StartRecording(control, data);
  if (context == 0) return 3;
  printf("recording\n");
  fflush(stdout);
  /* A line may name a window: then only its client's requests count. */
  char line[64];
  XID owner = 0;
  for (;;) {
    if (!TakeRecorded(data, 1)) continue;
    if (fgets(line, sizeof line, stdin) == NULL) break;
    owner = (XID)strtoul(line, NULL, 0);
  }
  /* What the server dispatched before it answers this has been sent. */
  XSync(control, False);
  TakeRecorded(data, 0);
  StopRecording(control, data, context);
  long counted = recorded;
  if (owner != 0) {
    const XID base = owner & ~control->resource_mask;
    counted = 0;
    for (long i = 0; i < recorded && i < (long)(sizeof askers / sizeof askers[0]); ++i) {
      counted += askers[i] == base;
    }
  }
  printf("%ld\n", counted);
  XCloseDisplay(control);
  return 0;
}

static int Keycode(int argc, char** argv) {
  if (argc < 3) return 2;
  Display* display = Open();
  const KeySym keysym = XStringToKeysym(argv[2]);
  const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
  XCloseDisplay(display);
  if (code == 0) return 3;
  printf("%d\n", code);
  return 0;
}

static int Remap(int argc, char** argv) {
  if (argc < 4 || argc - 3 > 8) return 2;
  Display* display = Open();
  KeySym keysyms[8];
  for (int i = 3; i < argc; ++i) {
    keysyms[i - 3] = XStringToKeysym(argv[i]);
    if (keysyms[i - 3] == NoSymbol) return 3;
  }
  XChangeKeyboardMapping(display, atoi(argv[2]), argc - 3, keysyms, 1);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

static int Press(int argc, char** argv) {
  if (argc < 3) return 2;
  Display* display = Open();
  const unsigned int code = (unsigned int)atoi(argv[2]);
  if (!XTestFakeKeyEvent(display, code, True, CurrentTime) ||
      !XTestFakeKeyEvent(display, code, False, CurrentTime)) {
    return 3;
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (strcmp(argv[1], "parent") == 0) return Parent(argc, argv);
  if (strcmp(argv[1], "warp") == 0) return Warp(argc, argv);
  if (strcmp(argv[1], "alpha") == 0) return Alpha(argc, argv);
  if (strcmp(argv[1], "pointer") == 0) return Pointer();
  if (strcmp(argv[1], "set-active") == 0) return SetActive(argc, argv);
  if (strcmp(argv[1], "cursor-opaque") == 0) return CursorOpaque();
  if (strcmp(argv[1], "wm-close") == 0) return WmClose(argc, argv);
  if (strcmp(argv[1], "add-monitor") == 0) return AddMonitor(argc, argv);
  if (strcmp(argv[1], "grabs") == 0) return Grabs();
  if (strcmp(argv[1], "hold-grabs") == 0) return HoldGrabs(argc, argv);
  if (strcmp(argv[1], "count-grabs") == 0) return CountGrabs(argc, argv);
  if (strcmp(argv[1], "keycode") == 0) return Keycode(argc, argv);
  if (strcmp(argv[1], "remap") == 0) return Remap(argc, argv);
  if (strcmp(argv[1], "press") == 0) return Press(argc, argv);
  fprintf(stderr, "x_helper: unknown command %s\n", argv[1]);
  return 2;
}
