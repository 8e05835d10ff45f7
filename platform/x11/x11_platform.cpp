#include "platform/x11/x11_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <EGL/egl.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/cursorfont.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/x11/xlib.h"  // after every X header

#include "platform/linux/command_line.h"
#include "platform/x11/egl_config.h"
#include "platform/x11/event_translation.h"
#include "platform/x11/glx_visual.h"
#include "platform/linux/failure_report.h"
#include "platform/linux/gtk_dialog_call.h"
#include "platform/linux/gtk_module.h"
#include "platform/x11/monitor_covers.h"
#include "platform/x11/own_window.h"
#include "platform/x11/primary_output.h"
#include "platform/linux/termination_signal.h"
#include "platform/x11/visibility_tracker.h"
#include "platform/x11/x11_errors.h"

namespace vorlash {

namespace {

// The largest side a drawing window gets, however large its parent: the
// software rasterizer crashes on drawables of 32767 pixels a side, and GL
// drivers commonly take no more than this.
constexpr int kLargestSide = 16384;

constexpr int kGrabAttempts = 50;
constexpr long kGrabRetryNs = 20L * 1000 * 1000;

std::string HexWindow(unsigned long window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

std::string NoDisplayCause() {
  const char* name = XDisplayName(nullptr);
  if (name == nullptr || name[0] == '\0') return "DISPLAY is not set";
  return std::string("cannot open the X display \"") + name + "\"";
}

// The same as the message of a run that cannot draw, as X programs say it.
void NoDisplayFailure(std::string* message, std::string* cause) {
  const char* name = XDisplayName(nullptr);
  if (name == nullptr || name[0] == '\0') {
    *message = "cannot open the X display";
    *cause = "DISPLAY is not set";
  } else {
    *message = std::string("cannot open the X display \"") + name + "\"";
    cause->clear();
  }
}

// The window's colormap. A DirectColor visual looks each channel of a pixel
// up in the colormap, and an empty one shows everything black; a linear ramp
// shows what GL drew, as a TrueColor visual does.
Colormap CreateSaverColormap(Display* display, Window root, const XVisualInfo& visual) {
  if (visual.c_class != DirectColor) {
    return XCreateColormap(display, root, visual.visual, AllocNone);
  }
  const Colormap colormap = XCreateColormap(display, root, visual.visual, AllocAll);
  const struct {
    unsigned long mask;
    char flag;
  } channels[] = {{visual.red_mask, DoRed}, {visual.green_mask, DoGreen}, {visual.blue_mask, DoBlue}};
  std::vector<XColor> cells;
  for (const auto& channel : channels) {
    if (channel.mask == 0) continue;
    int shift = 0;
    while (((channel.mask >> shift) & 1u) == 0) ++shift;
    const unsigned long levels =
        std::min((channel.mask >> shift) + 1, static_cast<unsigned long>(visual.colormap_size));
    for (unsigned long level = 0; level < levels; ++level) {
      XColor cell{};
      cell.pixel = level << shift;
      cell.red = cell.green = cell.blue =
          static_cast<unsigned short>(levels > 1 ? level * 65535u / (levels - 1) : 65535u);
      cell.flags = channel.flag;
      cells.push_back(cell);
    }
  }
  if (!cells.empty()) XStoreColors(display, colormap, cells.data(), static_cast<int>(cells.size()));
  return colormap;
}

Event VisibilityEvent(bool visible) {
  Event event{EventKind::VisibilityChanged};
  event.visible = visible;
  return event;
}

void SleepNs(long nanoseconds) {
  timespec pause{0, nanoseconds};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR && !TerminationRequested()) {
  }
}

}  // namespace

X11Platform::X11Platform(int argc, const char* const* argv, SettingsStore& settings)
    : commandLine_(JoinCommandLine(argc, argv)),
      settings_(settings),
      visibility_(std::make_unique<VisibilityTracker>()) {}

X11Platform::X11Platform(std::string commandLine, SettingsStore& settings)
    : commandLine_(std::move(commandLine)),
      settings_(settings),
      visibility_(std::make_unique<VisibilityTracker>()) {}

X11Platform::~X11Platform() {
  if (display_ == nullptr) return;
  covers_.reset();
  ReleaseGl();
  DestroyXWindow();
  if (visual_ != nullptr) XFree(visual_);
  if (hiddenCursor_ != 0) XFreeCursor(display_, hiddenCursor_);
  if (arrowCursor_ != 0) XFreeCursor(display_, arrowCursor_);
  if (ownWindow_ != 0) {
    XErrorTrap trap(display_);
    XDestroyWindow(display_, static_cast<Window>(ownWindow_));
    trap.Failed();
  }
  CloseEglDisplay(eglDisplay_);
  XCloseDisplay(display_);
}

bool X11Platform::EnsureDisplay() {
  if (displayTried_) return display_ != nullptr;
  displayTried_ = true;
  InstallQuietXHandlers();
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    NoDisplayFailure(&failureMessage_, &failureCause_);
    return false;
  }
  if (synchronous_) XSynchronize(display_, True);
  screen_ = DefaultScreen(display_);
  root_ = RootWindow(display_, screen_);
  const ScreenArea primary = PrimaryScreenArea(display_, screen_);
  originX_ = primary.x;
  originY_ = primary.y;
  primaryWidth_ = primary.width;
  primaryHeight_ = primary.height;
  wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
  wmDeleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  return true;
}

bool X11Platform::EnsureEgl(int screen) {
  if (screen != eglScreen_) {
    CloseEglDisplay(eglDisplay_);
    eglDisplay_ = OpenEglDisplay(display_, screen);
    eglScreen_ = screen;
  }
  return eglDisplay_ != nullptr;
}

std::string X11Platform::FullCommandLine() { return commandLine_; }

NativeWindow X11Platform::RootWindowOrNone() {
  return EnsureDisplay() ? static_cast<NativeWindow>(root_) : kNoWindow;
}

NativeWindow X11Platform::CreateOwnWindow(const WindowGeometry& geometry) {
  if (!EnsureDisplay()) return kNoWindow;
  if (ownWindow_ == 0) {
    ownWindow_ = vorlash::CreateOwnWindow(display_, screen_, geometry, kLargestSide,
                                          static_cast<Atom>(wmDeleteWindow_));
    if (ownWindow_ == 0) ReportFailure("cannot create a window", "the X server refused it");
  }
  return static_cast<NativeWindow>(ownWindow_);
}

NativeWindow X11Platform::ForegroundWindow() {
  if (!EnsureDisplay()) return kNoWindow;
  const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", True);
  if (active == None) return kNoWindow;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  NativeWindow window = kNoWindow;
  if (XGetWindowProperty(display_, root_, active, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &remaining, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    // Format 32 properties come back as longs.
    window = static_cast<NativeWindow>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return window;
}

SettingsStore& X11Platform::Settings() { return settings_; }

std::optional<bool> X11Platform::RunConfigDialog(NativeWindow owner, bool useMirrors,
                                                 const std::function<bool(bool)>& store) {
  return RunGtkConfigDialog(owner, useMirrors, store, settings_, NoDisplayCause());
}

void X11Platform::ShowErrorBox(const char* text, const char* caption) {
  // Standard error has the Linux words for what failed; the box keeps the
  // system's own text.
  ReportFailure(failureMessage_.empty() ? std::string(text) : failureMessage_, failureCause_);
  // Only a user at a desktop who started the saver full screen is there to
  // read a box; it comes from a process of its own so this one still ends.
  if (fullScreen_ && OnDesktop()) ShowDetachedErrorBox(text, caption);
}

SurfaceSetup X11Platform::CreateSurface(SurfaceKind kind, NativeWindow parent) {
  const bool preview = kind == SurfaceKind::Preview;
  fullScreen_ = !preview;
  // Without a display there is nothing to make windows with.
  if (!EnsureDisplay()) return SurfaceSetup::ClassRefused;
  if (live_ || window_ != 0) return SurfaceSetup::Failed;

  Window xParent = root_;
  int screen = screen_;
  int x = originX_, y = originY_;
  int width = primaryWidth_, height = primaryHeight_;
  VisualID preferred = XVisualIDFromVisual(DefaultVisual(display_, screen_));
  std::vector<Window> ancestors;
  if (preview) {
    // No window at all ends quietly, as on Windows.
    if (parent == kNoWindow) return SurfaceSetup::Failed;
    XErrorTrap trap(display_);
    // Its size changes reach us as ConfigureNotify. Asked for before its size
    // is read, so that a resize in between (a settings panel laying out its
    // preview as the saver starts) is not missed.
    // The saver's own window keeps what it watches for besides.
    XSelectInput(display_, static_cast<Window>(parent),
                 StructureNotifyMask | (parent == ownWindow_ ? kOwnWindowEvents : 0));
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, static_cast<Window>(parent), &attributes) ||
        trap.Failed()) {
      ReportFailure("no window " + HexWindow(static_cast<unsigned long>(parent)) + " to draw into",
                    "the X server knows no such window");
      return SurfaceSetup::Failed;
    }
    xParent = static_cast<Window>(parent);
    screen = XScreenNumberOfScreen(attributes.screen);
    preferred = XVisualIDFromVisual(attributes.visual);
    x = 0;
    y = 0;
    // The parent's inside: its border is not ours to draw on.
    width = attributes.width;
    height = attributes.height;
    parent_ = xParent;
    parentIsRoot_ = xParent == RootWindow(display_, screen);
    // Hidden with any of them: a settings window iconified, a parent unmapped.
    if (!parentIsRoot_) ancestors = WatchAncestors(display_, xParent, {});
  }

  void* eglConfig = nullptr;
  XVisualInfo* visual = nullptr;
  if (EnsureEgl(screen)) {
    visual = ChooseEglSaverConfig(eglDisplay_, display_, screen, preferred, &eglConfig);
  }
  if (visual == nullptr) visual = ChooseSaverVisual(display_, screen, preferred);
  XSetWindowAttributes attributes{};
  unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;
  if (preview) {
    // A preview draws and nothing more; input belongs to the parent.
    attributes.event_mask = StructureNotifyMask | VisibilityChangeMask;
    if (parentIsRoot_) {
      // Into a root window, of any screen: a background below every other
      // window, out of any window manager's hands.
      attributes.override_redirect = True;
      mask |= CWOverrideRedirect;
    }
  } else {
    attributes.event_mask = KeyPressMask | ButtonPressMask | PointerMotionMask |
                            FocusChangeMask | StructureNotifyMask | VisibilityChangeMask;
    attributes.override_redirect = True;
    mask |= CWOverrideRedirect;
  }
  Visual* xVisual = CopyFromParent;
  int depth = CopyFromParent;
  Colormap colormap = 0;
  if (visual != nullptr) {
    xVisual = visual->visual;
    depth = visual->depth;
    colormap = CreateSaverColormap(display_, RootWindow(display_, screen), *visual);
    attributes.colormap = colormap;
    mask |= CWColormap;
  }
  width = std::min(width, kLargestSide);
  height = std::min(height, kLargestSide);
  // X has no empty windows.
  const unsigned int xWidth = width > 0 ? static_cast<unsigned int>(width) : 1;
  const unsigned int xHeight = height > 0 ? static_cast<unsigned int>(height) : 1;

  XErrorTrap trap(display_);
  const Window window = XCreateWindow(display_, xParent, x, y, xWidth, xHeight, 0, depth,
                                      InputOutput, xVisual, mask, &attributes);
  if (window == 0 || trap.Failed()) {
    if (colormap != 0) XFreeColormap(display_, colormap);
    if (visual != nullptr) XFree(visual);
    // A parent that went away meanwhile is a normal end. Any other refusal
    // (a parent that takes no drawing window, such as an input-only one) is
    // told, where Windows ends without a word.
    if (WindowExists(xParent)) {
      ReportFailure("cannot create the saver's window" +
                        (preview ? " in " + HexWindow(static_cast<unsigned long>(parent))
                                 : std::string()),
                    "the X server refused it");
    }
    return SurfaceSetup::Failed;
  }

  XStoreName(display_, window, "SaverWindow");
  XClassHint classHint{};
  char resName[] = "vorlash-saver";
  char resClass[] = "OpenGL";
  classHint.res_name = resName;
  classHint.res_class = resClass;
  XSetClassHint(display_, window, &classHint);
  if (!preview) {
    Atom protocols[] = {static_cast<Atom>(wmDeleteWindow_)};
    XSetWMProtocols(display_, window, protocols, 1);
  }
  XDefineCursor(display_, window, CursorFor(cursorShown_));

  window_ = window;
  visual_ = visual;
  eglConfig_ = eglConfig;
  colormap_ = colormap;
  size_ = SurfaceSize{width, height};
  live_ = true;
  visibility_->Start(window, std::move(ancestors));
  XFlush(display_);
  return SurfaceSetup::Created;
}

SurfaceSize X11Platform::Size() { return size_; }

GlSetup X11Platform::CreateGl() {
  // The visual was chosen for OpenGL when the window was made; a screen
  // without one has no format to offer.
  auto* visual = static_cast<XVisualInfo*>(visual_);
  if (!live_ || visual == nullptr) {
    int errorBase = 0, eventBase = 0;
    failureMessage_ = "cannot find a suitable OpenGL visual";
    failureCause_ = !glXQueryExtension(display_, &errorBase, &eventBase)
                        ? "the X server has no GLX extension"
                        : "no double-buffered RGBA visual with OpenGL on screen " +
                              std::to_string(screen_);
    return GlSetup::NoPixelFormat;
  }
  // Until the context is made nobody may take the window away: Mesa's EGL
  // crashes on a window that goes while it makes the surface, as when a
  // preview's parent is destroyed just as the saver starts. A window gone
  // already ends the run quietly, as losing it later does.
  XGrabServer(display_);
  struct Ungrab {
    Display* display;
    ~Ungrab() {
      XUngrabServer(display);
      XFlush(display);
    }
  } ungrab{display_};
  if (!WindowExists(window_)) return GlSetup::Failed;
  // A driver that refuses EGL a step may still draw through GLX.
  if (eglConfig_ != nullptr && CreateEglContext()) return GlSetup::Ready;
  GLXContext context = glXCreateContext(display_, visual, nullptr, True);
  if (context == nullptr) context = glXCreateContext(display_, visual, nullptr, False);
  if (context == nullptr) {
    ReportFailure("cannot create an OpenGL context",
                  "the GL driver refused a direct and an indirect context for visual " +
                      HexWindow(visual->visualid));
    return GlSetup::Failed;
  }
  if (!glXMakeCurrent(display_, static_cast<Window>(window_), context)) {
    ReportFailure("cannot make the OpenGL context current",
                  "the GL driver refused window " + HexWindow(window_));
    glXDestroyContext(display_, context);
    return GlSetup::Failed;
  }
  context_ = context;
  return GlSetup::Ready;
}

bool X11Platform::CreateEglContext() {
  auto egl = static_cast<EGLDisplay>(eglDisplay_);
  auto config = static_cast<EGLConfig>(eglConfig_);
  EGLSurface surface =
      eglCreateWindowSurface(egl, config, static_cast<EGLNativeWindowType>(window_), nullptr);
  if (surface == EGL_NO_SURFACE) return false;
  EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, nullptr);
  if (context != EGL_NO_CONTEXT && eglMakeCurrent(egl, surface, surface, context)) {
    eglSurface_ = surface;
    context_ = context;
    eglContext_ = true;
    return true;
  }
  if (context != EGL_NO_CONTEXT) eglDestroyContext(egl, context);
  eglDestroySurface(egl, surface);
  return false;
}

void X11Platform::ShowSurface() {
  if (!live_) return;
  if (fullScreen_) {
    // The other monitors go black; input over them reaches the grab.
    const ScreenArea primary{originX_, originY_, primaryWidth_, primaryHeight_};
    covers_ = std::make_unique<MonitorCovers>();
    covers_->Create(display_, screen_, OtherMonitorAreas(display_, screen_, primary),
                    CursorFor(cursorShown_));
    XMapRaised(display_, static_cast<Window>(window_));
    // The screen is the saver's: no window manager installs the colormap of
    // a window it does not manage, and a DirectColor one shows only when
    // installed.
    if (visual_ != nullptr && static_cast<XVisualInfo*>(visual_)->c_class == DirectColor) {
      XInstallColormap(display_, static_cast<Colormap>(colormap_));
    }
    // A grab waits for the server to map and paint the window; made after
    // the first frame, that wait does not hold the picture back.
    grabPending_ = true;
  } else {
    XMapWindow(display_, static_cast<Window>(window_));
    if (parentIsRoot_) XLowerWindow(display_, static_cast<Window>(window_));
  }
  // A parent that was never mapped shows nothing: no frames until it is.
  visibility_->SetViewable(WindowViewable(window_));
  XFlush(display_);
}

bool X11Platform::WindowViewable(unsigned long window) {
  XErrorTrap trap(display_);
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display_, static_cast<Window>(window), &attributes) &&
         !trap.Failed() && attributes.map_state == IsViewable;
}

void X11Platform::GrabInput() {
  // Without a window manager nothing sends the keyboard to an
  // override-redirect window; a grab does, once the window is viewable and
  // whoever held a grab (a launcher's key binding) has let go.
  const Window window = static_cast<Window>(window_);
  bool keyboard = false, pointer = false;
  for (int attempt = 0; attempt < kGrabAttempts && !TerminationRequested(); ++attempt) {
    if (!keyboard) {
      keyboard = XGrabKeyboard(display_, window, True, GrabModeAsync, GrabModeAsync,
                               CurrentTime) == GrabSuccess;
    }
    if (!pointer) {
      pointer = XGrabPointer(display_, window, True,
                             ButtonPressMask | PointerMotionMask, GrabModeAsync,
                             GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    }
    if (keyboard && pointer) break;
    SleepNs(kGrabRetryNs);
  }
  keyboardGrabbed_ = keyboard;
  XErrorTrap trap(display_);
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  trap.Failed();
}

std::optional<Event> X11Platform::PollEvent() {
  if (TerminationRequested() && !terminationHandled_) {
    terminationHandled_ = true;
    return Event{EventKind::Quit};
  }
  if (display_ == nullptr) return std::nullopt;
  if (live_) {
    if (const std::optional<bool> change = visibility_->TakeChange()) return VisibilityEvent(*change);
  }
  const TranslationAtoms atoms{static_cast<Atom>(wmProtocols_),
                               static_cast<Atom>(wmDeleteWindow_)};
  // XPending reads what has arrived and never blocks.
  while (XPending(display_) > 0) {
    XEvent event{};
    XNextEvent(display_, &event);
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      continue;
    }
    if (ownWindow_ != 0 && event.xany.window == ownWindow_ &&
        EndsOwnWindow(&event, static_cast<Atom>(wmProtocols_),
                      static_cast<Atom>(wmDeleteWindow_))) {
      return Event{EventKind::Quit};
    }
    if (!live_) continue;
    if (visibility_->Observe(event) == VisibilityTracker::Outcome::AncestorsMoved &&
        !parentIsRoot_) {
      // A window manager took a top-level into its frame, or out of it.
      visibility_->Rewatch(
          WatchAncestors(display_, static_cast<Window>(parent_), visibility_->Ancestors()));
      visibility_->SetViewable(WindowViewable(window_));
    }
    if (const std::optional<bool> change = visibility_->TakeChange()) return VisibilityEvent(*change);
    if (event.type == ConfigureNotify && parent_ != 0 && event.xconfigure.window == parent_) {
      if (FollowParent(event.xconfigure.width, event.xconfigure.height)) {
        return Event{EventKind::SurfaceResized};
      }
      continue;
    }
    const KeySym keysym = event.type == KeyPress ? XLookupKeysym(&event.xkey, 0) : NoSymbol;
    const std::optional<Event> translated =
        TranslateEvent(event, static_cast<Window>(window_), keysym, atoms, keyboardGrabbed_);
    if (!translated) continue;
    if (translated->kind == EventKind::SurfaceGone) {
      // The parent took the window with it.
      live_ = false;
      window_ = 0;
    }
    return translated;
  }
  return std::nullopt;
}

bool X11Platform::WindowExists(unsigned long window) {
  XErrorTrap trap(display_);
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display_, static_cast<Window>(window), &attributes) && !trap.Failed();
}

bool X11Platform::FollowParent(int width, int height) {
  width = std::min(width, kLargestSide);
  height = std::min(height, kLargestSide);
  if (width == size_.width && height == size_.height) return false;
  XErrorTrap trap(display_);
  XResizeWindow(display_, static_cast<Window>(window_), width > 0 ? width : 1,
                height > 0 ? height : 1);
  trap.Failed();
  size_ = SurfaceSize{width, height};
  return true;
}

void X11Platform::Swap() {
  // Once the X connection has broken, Mesa's software swap through EGL
  // loops for ever; the sync hands the broken connection to Xlib's I/O
  // error handler, which ends the saver instead.
  if (xcb_connection_has_error(XGetXCBConnection(display_))) XSync(display_, False);
  if (window_ != 0 && context_ != nullptr) {
    if (eglContext_) {
      eglSwapBuffers(static_cast<EGLDisplay>(eglDisplay_), static_cast<EGLSurface>(eglSurface_));
    } else {
      glXSwapBuffers(display_, static_cast<Window>(window_));
    }
  }
  if (grabPending_) {
    grabPending_ = false;
    if (live_) GrabInput();
  }
}

namespace {

void* EglFunction(const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void* GlxFunction(const char* name) {
  return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

GlFunctionLookup X11Platform::GlFunctions() {
  if (context_ == nullptr) return nullptr;
  return eglContext_ ? &EglFunction : &GlxFunction;
}

void X11Platform::DestroySurface() {
  if (!live_) {
    if (context_ == nullptr) DestroyXWindow();
    return;
  }
  live_ = false;
  visibility_->Stop();
  covers_.reset();
  keyboardGrabbed_ = false;
  XUngrabKeyboard(display_, CurrentTime);
  XUngrabPointer(display_, CurrentTime);
  XUnmapWindow(display_, static_cast<Window>(window_));
  // The GL context may still draw to the window until the host releases
  // it; the X window goes then.
  if (context_ == nullptr) DestroyXWindow();
  XFlush(display_);
}

void X11Platform::ReleaseGl() {
  if (display_ == nullptr) return;
  auto egl = static_cast<EGLDisplay>(eglDisplay_);
  if (context_ != nullptr) {
    if (eglContext_) {
      eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else {
      glXMakeCurrent(display_, None, nullptr);
    }
  }
  // EGL's surface goes before the window it draws into.
  if (eglSurface_ != nullptr) {
    eglDestroySurface(egl, static_cast<EGLSurface>(eglSurface_));
    eglSurface_ = nullptr;
  }
  if (!live_) DestroyXWindow();
  if (context_ != nullptr) {
    if (eglContext_) {
      eglDestroyContext(egl, static_cast<EGLContext>(context_));
    } else {
      glXDestroyContext(display_, static_cast<GLXContext>(context_));
    }
    context_ = nullptr;
    eglContext_ = false;
  }
}

void X11Platform::DestroyXWindow() {
  if (window_ == 0) return;
  XErrorTrap trap(display_);
  XDestroyWindow(display_, static_cast<Window>(window_));
  window_ = 0;
  live_ = false;
  if (colormap_ != 0) {
    XFreeColormap(display_, colormap_);
    colormap_ = 0;
  }
  trap.Failed();
}

void X11Platform::SleepMs(uint32_t ms) {
  timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    if (TerminationRequested()) return;
  }
}

ScreenPoint X11Platform::CursorPosition() {
  if (!EnsureDisplay()) return ScreenPoint{0, 0};
  Window rootReturn = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned int buttons = 0;
  // On another screen of the display the root coordinates are still set.
  XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY,
                &buttons);
  return ScreenPoint{rootX - originX_, rootY - originY_};
}

uint32_t X11Platform::TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                      static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);  // wraps like GetTickCount
}

unsigned long X11Platform::CursorFor(bool shown) {
  if (shown) {
    if (arrowCursor_ == 0) arrowCursor_ = XCreateFontCursor(display_, XC_left_ptr);
    return arrowCursor_;
  }
  if (hiddenCursor_ == 0) {
    // A cursor of one transparent pixel.
    static const char kBlank[1] = {0};
    Pixmap blank = XCreateBitmapFromData(display_, root_, kBlank, 1, 1);
    XColor black{};
    hiddenCursor_ = XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display_, blank);
  }
  return hiddenCursor_;
}

void X11Platform::ShowCursor(bool shown) {
  cursorShown_ = shown;
  if (!live_) return;
  XDefineCursor(display_, static_cast<Window>(window_), CursorFor(shown));
  if (covers_) {
    for (Window cover : covers_->Windows()) XDefineCursor(display_, cover, CursorFor(shown));
  }
  XFlush(display_);
}

void X11Platform::SetScreenSaverRunning(bool running) {
  if (!EnsureDisplay()) return;
  int eventBase = 0, errorBase = 0;
  if (!XScreenSaverQueryExtension(display_, &eventBase, &errorBase)) return;
  XScreenSaverSuspend(display_, running ? True : False);
  XFlush(display_);
}

}  // namespace vorlash
