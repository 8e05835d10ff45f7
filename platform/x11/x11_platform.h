// The Linux platform: Xlib, with EGL or GLX (egl_config.h), for the saver's
// surface, GTK 3 for the dialog and the error box. It only translates; the
// host holds the rules.
#pragma once

#include <memory>
#include <string>

#include "platform/linux/hack_options.h"
#include "platform/platform.h"

typedef struct _XDisplay Display;

namespace vorlash {

class X11Platform : public Platform {
 public:
  // The display opens at the first call that needs it, so modes without a
  // window run without one. settings must outlive the platform.
  X11Platform(int argc, const char* const* argv, SettingsStore& settings);
  // The command line as the host's parser reads it, already joined.
  X11Platform(std::string commandLine, SettingsStore& settings);
  ~X11Platform() override;
  X11Platform(const X11Platform&) = delete;
  X11Platform& operator=(const X11Platform&) = delete;

  std::string FullCommandLine() override;
  NativeWindow ForegroundWindow() override;
  SettingsStore& Settings() override;
  std::optional<bool> RunConfigDialog(NativeWindow owner, bool useMirrors,
                                      const std::function<bool(bool)>& store) override;
  // Failures are told the Linux way (failure_report.h); the box itself only
  // for a standalone full-screen run on a desktop.
  void ShowErrorBox(const char* text, const char* caption) override;

  SurfaceSetup CreateSurface(SurfaceKind kind, NativeWindow parent) override;
  SurfaceSize Size() override;
  GlSetup CreateGl() override;
  void ShowSurface() override;
  void Swap() override;
  GlFunctionLookup GlFunctions() override;
  void DestroySurface() override;
  void ReleaseGl() override;

  std::optional<Event> PollEvent() override;
  void SleepMs(uint32_t ms) override;

  ScreenPoint CursorPosition() override;
  uint32_t TickCount() override;
  void ShowCursor(bool shown) override;
  void SetScreenSaverRunning(bool running) override;

  // Like NT, the desktop's own locker owns the password.
  PasswordCheck* PasswordCheckOrNull() override { return nullptr; }
  PasswordChange* PasswordChangeOrNull() override { return nullptr; }

  void SetCommandLine(std::string commandLine) { commandLine_ = std::move(commandLine); }
  // The root window of the default screen; none without a display.
  NativeWindow RootWindowOrNone();
  // `--window`: an ordinary top-level window of the saver's own, mapped,
  // for the saver to draw into as a preview draws into its parent; the
  // window manager's close and the quit keys on it end the run as Quit.
  // None without a display (drawing then fails with the display's
  // message) or when the server refuses it (said on standard error).
  NativeWindow CreateOwnWindow(const WindowGeometry& geometry);
  // `--sync`: every request waits for the server's answer. Before the
  // display opens.
  void SetSynchronous(bool synchronous) { synchronous_ = synchronous; }

  // The saver's X window, 0 when there is none; for the layer's tests.
  unsigned long SurfaceWindow() const { return live_ ? window_ : 0; }

 private:
  bool EnsureDisplay();
  // EGL's display for the screen; false where EGL cannot draw there.
  bool EnsureEgl(int screen);
  bool CreateEglContext();
  void DestroyXWindow();
  void GrabInput();
  unsigned long CursorFor(bool shown);
  // Whether the server still has the window (errors trapped).
  bool WindowExists(unsigned long window);
  // Whether it and every window above it are mapped (errors trapped).
  bool WindowViewable(unsigned long window);
  // The preview's parent changed size: the window follows it.
  bool FollowParent(int width, int height);

  std::string commandLine_;
  SettingsStore& settings_;
  Display* display_ = nullptr;
  bool displayTried_ = false;
  bool synchronous_ = false;
  unsigned long ownWindow_ = 0;  // CreateOwnWindow's, destroyed with the platform
  int screen_ = 0;
  unsigned long root_ = 0;
  int originX_ = 0, originY_ = 0;  // the primary screen's corner on the X screen
  int primaryWidth_ = 0, primaryHeight_ = 0;
  unsigned long wmProtocols_ = 0, wmDeleteWindow_ = 0;
  unsigned long hiddenCursor_ = 0, arrowCursor_ = 0;

  // The surface: an X window, its visual and colormap, and its context.
  unsigned long window_ = 0;  // 0 once the X window is gone
  void* visual_ = nullptr;     // XVisualInfo*; null: the screen has no OpenGL visual
  unsigned long colormap_ = 0;
  void* context_ = nullptr;    // EGLContext or GLXContext
  // EGL where it has a config for the window: its display, the screen it
  // is for (-1: not asked yet), the window's config and surface.
  void* eglDisplay_ = nullptr;
  int eglScreen_ = -1;
  void* eglConfig_ = nullptr;  // null: the window's visual is GLX's choice
  void* eglSurface_ = nullptr;
  bool eglContext_ = false;    // context_ is EGL's
  SurfaceSize size_ = {0, 0};
  bool fullScreen_ = false;
  bool live_ = false;          // created, and neither destroyed nor gone
  bool cursorShown_ = true;
  bool terminationHandled_ = false;
  bool grabPending_ = false;   // a full-screen window grabs input after its first frame
  bool keyboardGrabbed_ = false;  // the saver's own keyboard grab holds
  unsigned long parent_ = 0;   // the preview's parent, watched for its size
  bool parentIsRoot_ = false;  // the parent is the root window of its screen
  // What the last set-up step failed at and why, for the message on
  // standard error.
  std::string failureMessage_;
  std::string failureCause_;
  std::unique_ptr<class MonitorCovers> covers_;
  // Whether the surface can be seen; told to the host as it changes.
  std::unique_ptr<class VisibilityTracker> visibility_;
};

}  // namespace vorlash
