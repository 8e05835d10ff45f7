#include "platform/x11/x11_platform.h"

#include <cerrno>
#include <ctime>

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/x11/xlib.h"  // after every X header

#include "platform/x11/command_line.h"
#include "platform/x11/event_translation.h"
#include "platform/x11/glx_visual.h"
#include "platform/x11/gtk_config_dialog.h"
#include "platform/x11/gtk_error_box.h"
#include "platform/x11/primary_output.h"
#include "platform/x11/termination_signal.h"
#include "platform/x11/x11_errors.h"

namespace vorlash {

struct X11Platform::Surface {
  Window window = 0;
  XVisualInfo* visual = nullptr;  // null: the screen has no OpenGL visual
  Colormap colormap = 0;
  bool formatApplied = false;
  bool held = false;  // between AcquireDeviceContext and ReleaseDeviceContext
};

namespace {

constexpr int kGrabAttempts = 50;
constexpr long kGrabRetryNs = 20L * 1000 * 1000;

void SleepNs(long nanoseconds) {
  timespec pause{0, nanoseconds};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR && !TerminationRequested()) {
  }
}

}  // namespace

X11Platform::X11Platform(int argc, const char* const* argv, SettingsStore& settings)
    : commandLine_(JoinCommandLine(argc, argv)), settings_(settings) {}

X11Platform::~X11Platform() {
  if (display_ == nullptr) return;
  if (saverWindow_ != kNoWindow && !xWindowGone_) DestroyXWindow();
  if (surface_ != nullptr && surface_->visual != nullptr) XFree(surface_->visual);
  if (hiddenCursor_ != 0) XFreeCursor(display_, hiddenCursor_);
  if (arrowCursor_ != 0) XFreeCursor(display_, arrowCursor_);
  XCloseDisplay(display_);
}

bool X11Platform::EnsureDisplay() {
  if (displayTried_) return display_ != nullptr;
  displayTried_ = true;
  InstallQuietXHandlers();
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) return false;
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

std::string X11Platform::FullCommandLine() { return commandLine_; }

WindowHandle X11Platform::ForegroundWindow() {
  if (!EnsureDisplay()) return kNoWindow;
  const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", True);
  if (active == None) return kNoWindow;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  WindowHandle window = kNoWindow;
  if (XGetWindowProperty(display_, root_, active, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &remaining, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    // Format 32 properties come back as longs.
    window = static_cast<WindowHandle>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return window;
}

SettingsStore& X11Platform::Settings() { return settings_; }

intptr_t X11Platform::RunConfigDialog(WindowHandle owner, DialogProcedure procedure) {
  return RunGtkConfigDialog(static_cast<unsigned long>(owner), procedure);
}

void X11Platform::CheckDialogButton(DialogHandle dialog, int id, bool checked) {
  CheckGtkDialogButton(dialog, id, checked);
}

bool X11Platform::IsDialogButtonChecked(DialogHandle dialog, int id) {
  return IsGtkDialogButtonChecked(dialog, id);
}

void X11Platform::EndDialogWith(DialogHandle dialog, intptr_t result) {
  EndGtkConfigDialog(dialog, result);
}

bool X11Platform::RegisterSaverClass(WindowProcedure procedure) {
  // Without a display there is nothing to register with.
  if (procedure == nullptr || !EnsureDisplay()) return false;
  procedure_ = procedure;
  return true;
}

bool X11Platform::QueryWindowRect(WindowHandle window, WindowRect* rect) {
  if (rect == nullptr || window == kNoWindow || !EnsureDisplay()) return false;
  XErrorTrap trap(display_);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window, &attributes) || trap.Failed()) return false;
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display_, window, attributes.root, 0, 0, &x, &y, &child) ||
      trap.Failed()) {
    return false;
  }
  // (0, 0) of a window lies inside its border; the outer rectangle holds it.
  const int border = attributes.border_width;
  rect->left = x - border - originX_;
  rect->top = y - border - originY_;
  rect->right = rect->left + attributes.width + 2 * border;
  rect->bottom = rect->top + attributes.height + 2 * border;
  return true;
}

void X11Platform::PrimaryScreenSize(int32_t* width, int32_t* height) {
  const bool open = EnsureDisplay();
  if (width != nullptr) *width = open ? primaryWidth_ : 0;
  if (height != nullptr) *height = open ? primaryHeight_ : 0;
}

WindowHandle X11Platform::CreateSaverWindow(const SaverWindowSpec& wanted) {
  if (procedure_ == nullptr || saverWindow_ != kNoWindow || !EnsureDisplay()) return kNoWindow;

  Window parent = root_;
  int screen = screen_;
  int x = wanted.x + originX_;
  int y = wanted.y + originY_;
  VisualID preferred = XVisualIDFromVisual(DefaultVisual(display_, screen_));
  if (wanted.child) {
    if (wanted.parent == kNoWindow) return kNoWindow;
    XErrorTrap trap(display_);
    XWindowAttributes parentAttributes{};
    if (!XGetWindowAttributes(display_, wanted.parent, &parentAttributes) || trap.Failed()) {
      return kNoWindow;
    }
    parent = static_cast<Window>(wanted.parent);
    screen = XScreenNumberOfScreen(parentAttributes.screen);
    preferred = XVisualIDFromVisual(parentAttributes.visual);
    x = wanted.x;
    y = wanted.y;
  }

  auto surface = std::make_unique<Surface>();
  surface->visual = ChooseSaverVisual(display_, screen, preferred);

  XSetWindowAttributes attributes{};
  unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;
  if (wanted.child) {
    // A preview draws and nothing more; input belongs to the parent.
    attributes.event_mask = StructureNotifyMask;
  } else {
    attributes.event_mask = KeyPressMask | ButtonPressMask | PointerMotionMask |
                            FocusChangeMask | StructureNotifyMask;
    attributes.override_redirect = True;
    mask |= CWOverrideRedirect;
  }
  Visual* visual = CopyFromParent;
  int depth = CopyFromParent;
  if (surface->visual != nullptr) {
    visual = surface->visual->visual;
    depth = surface->visual->depth;
    surface->colormap =
        XCreateColormap(display_, RootWindow(display_, screen), visual, AllocNone);
    attributes.colormap = surface->colormap;
    mask |= CWColormap;
  }
  // X has no empty windows.
  const unsigned int width = wanted.width > 0 ? static_cast<unsigned int>(wanted.width) : 1;
  const unsigned int height = wanted.height > 0 ? static_cast<unsigned int>(wanted.height) : 1;

  XErrorTrap trap(display_);
  const Window window = XCreateWindow(display_, parent, x, y, width, height, 0, depth,
                                      InputOutput, visual, mask, &attributes);
  if (window == 0 || trap.Failed()) {
    if (surface->colormap != 0) XFreeColormap(display_, surface->colormap);
    if (surface->visual != nullptr) XFree(surface->visual);
    return kNoWindow;
  }

  XStoreName(display_, window, "SaverWindow");
  XClassHint classHint{};
  char resName[] = "vorlash-saver";
  char resClass[] = "OpenGL";
  classHint.res_name = resName;
  classHint.res_class = resClass;
  XSetClassHint(display_, window, &classHint);
  if (!wanted.child) {
    Atom protocols[] = {wmDeleteWindow_};
    XSetWMProtocols(display_, window, protocols, 1);
  } else {
    XDefineCursor(display_, window, CursorFor(CursorShape::Arrow));
  }

  surface->window = window;
  surface_ = std::move(surface);
  saverWindow_ = static_cast<WindowHandle>(window);
  fullScreen_ = !wanted.child;
  destroyed_ = false;
  xWindowGone_ = false;
  XFlush(display_);

  // As CreateWindow sends WM_CREATE before it returns.
  procedure_(Message{saverWindow_, MessageKind::Create, 0, 0, CreateNotify});
  return saverWindow_;
}

void X11Platform::SetScreenSaverRunning(bool running) {
  if (!EnsureDisplay()) return;
  int eventBase = 0, errorBase = 0;
  if (!XScreenSaverQueryExtension(display_, &eventBase, &errorBase)) return;
  XScreenSaverSuspend(display_, running ? True : False);
  XFlush(display_);
}

DeviceContext X11Platform::AcquireDeviceContext(WindowHandle window) {
  if (!IsLiveSaverWindow(window) || surface_ == nullptr) return nullptr;
  surface_->held = true;
  return surface_.get();
}

int X11Platform::ChooseFormat(DeviceContext dc, const PixelFormatRequest& request) {
  if (dc == nullptr || dc != surface_.get() || surface_->visual == nullptr) return 0;
  if (!VisualMeets(display_, surface_->visual, request)) return 0;
  return static_cast<int>(surface_->visual->visualid);
}

bool X11Platform::ApplyFormat(DeviceContext dc, int format, const PixelFormatRequest& request) {
  if (dc == nullptr || dc != surface_.get() || surface_->visual == nullptr) return false;
  if (format == 0 || static_cast<VisualID>(format) != surface_->visual->visualid) return false;
  if (!VisualMeets(display_, surface_->visual, request)) return false;
  surface_->formatApplied = true;
  return true;
}

GlContext X11Platform::CreateGlContext(DeviceContext dc) {
  if (dc == nullptr || dc != surface_.get() || !surface_->formatApplied) return nullptr;
  GLXContext context = glXCreateContext(display_, surface_->visual, nullptr, True);
  if (context == nullptr) context = glXCreateContext(display_, surface_->visual, nullptr, False);
  return context;
}

void X11Platform::MakeGlCurrent(DeviceContext dc, GlContext context) {
  if (display_ == nullptr) return;
  if (context == nullptr) {
    glXMakeCurrent(display_, None, nullptr);
    return;
  }
  if (dc == nullptr || dc != surface_.get() || xWindowGone_) return;
  glXMakeCurrent(display_, surface_->window, static_cast<GLXContext>(context));
}

void X11Platform::ShowSaverWindow(WindowHandle window, int) {
  if (!IsLiveSaverWindow(window)) return;
  if (fullScreen_) {
    XMapRaised(display_, window);
    GrabInput();
  } else {
    XMapWindow(display_, window);
  }
  XFlush(display_);
  // Windows asks a window that appears under the cursor for its cursor.
  queue_.Post(Message{saverWindow_, MessageKind::SetCursor, saverWindow_, 0, 0});
}

void X11Platform::GrabInput() {
  // Without a window manager nothing sends the keyboard to an
  // override-redirect window; a grab does, once the window is viewable and
  // whoever held a grab (a launcher's key binding) has let go.
  const Window window = static_cast<Window>(saverWindow_);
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
  XErrorTrap trap(display_);
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  trap.Failed();
}

bool X11Platform::PeekNextMessage(Message* message) {
  if (message == nullptr) return false;
  if (TerminationRequested() && !terminationHandled_) {
    terminationHandled_ = true;
    // The window's destruction posts the quit, as any other way out does.
    if (IsLiveSaverWindow(saverWindow_)) {
      DestroySaverWindow(saverWindow_);
    } else {
      queue_.PostQuit(0);
    }
  }
  if (queue_.TakeNext(message)) return true;
  ReadXEvents();
  return queue_.TakeNext(message);
}

void X11Platform::ReadXEvents() {
  if (display_ == nullptr) return;
  const TranslationAtoms atoms{wmProtocols_, wmDeleteWindow_};
  // XPending reads what has arrived and never blocks.
  while (XPending(display_) > 0) {
    XEvent event{};
    XNextEvent(display_, &event);
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      continue;
    }
    if (destroyed_) continue;
    const KeySym keysym = event.type == KeyPress ? XLookupKeysym(&event.xkey, 0) : NoSymbol;
    Message translated[2];
    const int count =
        TranslateEvent(event, static_cast<Window>(saverWindow_), keysym, atoms, translated);
    if (count == 0) continue;
    if (translated[0].kind == MessageKind::Destroy) MarkWindowGone();
    queue_.PushTranslated(translated, count);
    return;
  }
}

void X11Platform::MarkWindowGone() {
  // The parent took the window with it: one Destroy, nothing after it.
  destroyed_ = true;
  xWindowGone_ = true;
  queue_.DropWindow(saverWindow_);
}

void X11Platform::TranslateKeys(const Message&) {
  // The host reads no character messages.
}

intptr_t X11Platform::DispatchToWindow(const Message& message) {
  if (procedure_ == nullptr || message.window == kNoWindow || message.window != saverWindow_) {
    return 0;
  }
  return procedure_(message);
}

void X11Platform::SwapFrameBuffers(DeviceContext dc) {
  if (dc == nullptr || dc != surface_.get() || xWindowGone_) return;
  glXSwapBuffers(display_, surface_->window);
}

void X11Platform::SleepMs(uint32_t ms) {
  timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    if (TerminationRequested()) return;
  }
}

void X11Platform::ReleaseDeviceContext(WindowHandle window, DeviceContext dc) {
  if (surface_ == nullptr || dc != surface_.get() || window != saverWindow_) return;
  surface_->held = false;
  if (destroyed_ && !xWindowGone_) DestroyXWindow();
}

void X11Platform::DeleteGlContext(GlContext context) {
  if (display_ == nullptr || context == nullptr) return;
  glXDestroyContext(display_, static_cast<GLXContext>(context));
}

void X11Platform::ShowErrorBox(const char* text, const char* caption) {
  ShowGtkErrorBox(text, caption);
}

intptr_t X11Platform::DefaultHandling(const Message& message) {
  if (message.kind == MessageKind::SysCommand && message.wParam == kScClose) {
    PostToWindow(message.window, MessageKind::Close, 0, 0);
  } else if (message.kind == MessageKind::Close) {
    DestroySaverWindow(message.window);
  }
  return 0;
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

unsigned long X11Platform::CursorFor(CursorShape shape) {
  if (shape == CursorShape::Arrow) {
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

void X11Platform::SetCursorShape(CursorShape shape) {
  if (!IsLiveSaverWindow(saverWindow_)) return;
  XDefineCursor(display_, static_cast<Window>(saverWindow_), CursorFor(shape));
  XFlush(display_);
}

void X11Platform::PostToWindow(WindowHandle window, MessageKind kind, uintptr_t wParam,
                               intptr_t lParam) {
  // Windows refuses to post to a window that does not exist.
  if (!IsLiveSaverWindow(window)) return;
  queue_.Post(Message{window, kind, wParam, lParam, 0});
}

intptr_t X11Platform::SendToWindow(WindowHandle window, MessageKind kind, uintptr_t wParam,
                                   intptr_t lParam) {
  if (!IsLiveSaverWindow(window) || procedure_ == nullptr) return 0;
  return procedure_(Message{window, kind, wParam, lParam, 0});
}

void X11Platform::DestroySaverWindow(WindowHandle window) {
  if (!IsLiveSaverWindow(window)) return;
  destroyed_ = true;
  // WM_DESTROY reaches the procedure while the window still exists.
  if (procedure_ != nullptr) {
    procedure_(Message{window, MessageKind::Destroy, 0, 0, DestroyNotify});
  }
  queue_.DropWindow(window);
  XUngrabKeyboard(display_, CurrentTime);
  XUngrabPointer(display_, CurrentTime);
  XUnmapWindow(display_, static_cast<Window>(window));
  // The GL context may still draw to the window until the host lets go of
  // its device context; the X window goes then.
  if (surface_ == nullptr || !surface_->held) DestroyXWindow();
  XFlush(display_);
}

void X11Platform::DestroyXWindow() {
  if (xWindowGone_ || saverWindow_ == kNoWindow) return;
  xWindowGone_ = true;
  XErrorTrap trap(display_);
  XDestroyWindow(display_, static_cast<Window>(saverWindow_));
  if (surface_ != nullptr && surface_->colormap != 0) {
    XFreeColormap(display_, surface_->colormap);
    surface_->colormap = 0;
  }
  trap.Failed();
}

void X11Platform::PostQuit(int exitCode) { queue_.PostQuit(exitCode); }

bool X11Platform::IsLiveSaverWindow(WindowHandle window) const {
  return display_ != nullptr && window != kNoWindow && window == saverWindow_ && !destroyed_;
}

// Like NT, the desktop's own locker owns the password; Linux has no
// password libraries to load.
bool X11Platform::IsNtFamily() { return true; }

LibraryHandle X11Platform::LoadSystemLibrary(const char*) { return nullptr; }

void* X11Platform::FindLibraryFunction(LibraryHandle, const char*) { return nullptr; }

void X11Platform::FreeSystemLibrary(LibraryHandle) {}

int32_t X11Platform::CallVerifyScreenSavePwd(void*, WindowHandle) { return 1; }

void X11Platform::CallPwdChangePassword(void*, const char*, WindowHandle, uint32_t, uint32_t) {}

}  // namespace vorlash
