// The full-screen saver on a Wayland compositor: an xdg_toplevel made
// full screen on the output the compositor chooses, drawn through EGL on a
// wl_egl_window; a black full-screen toplevel on every other output; input
// from the seat through xkbcommon (wayland_input.h). It only translates;
// the host holds the rules.
//
// What Wayland does not tell: whether anybody can see the surface (frame
// callbacks stop for a hidden surface too, but the saver paces itself and
// must not wait on them), so no VisibilityChanged comes from here; the
// window in the foreground; and previews, which X11 hosts ask for, are not
// made here.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace vorlash {

class WaylandPlatform : public Platform {
 public:
  // settings must outlive the platform.
  WaylandPlatform(std::string commandLine, SettingsStore& settings);
  ~WaylandPlatform() override;
  WaylandPlatform(const WaylandPlatform&) = delete;
  WaylandPlatform& operator=(const WaylandPlatform&) = delete;

  // Connects to the compositor that WAYLAND_DISPLAY names and checks that
  // it can show the saver: wl_compositor, wl_shm and xdg_wm_base, and EGL
  // with desktop OpenGL and a config for the window. False with the reason
  // in *why; the platform is then of no use.
  bool Connect(std::string* why);

  std::string FullCommandLine() override { return commandLine_; }
  NativeWindow ForegroundWindow() override { return kNoWindow; }
  SettingsStore& Settings() override { return settings_; }
  std::optional<bool> RunConfigDialog(NativeWindow owner, bool useMirrors,
                                      const std::function<bool(bool)>& store) override;
  void ShowErrorBox(const char* text, const char* caption) override;

  SurfaceSetup CreateSurface(SurfaceKind kind, NativeWindow parent) override;
  // In pixels: the surface's size in the layout times its buffer scale.
  SurfaceSize Size() override;
  GlSetup CreateGl() override;
  void ShowSurface() override;
  void Swap() override;
  GlFunctionLookup GlFunctions() override;
  void DestroySurface() override;
  void ReleaseGl() override;

  std::optional<Event> PollEvent() override;
  void SleepMs(uint32_t ms) override;

  // From where the pointer first entered a saver surface (wayland_input.h).
  ScreenPoint CursorPosition() override;
  uint32_t TickCount() override;
  // Hides it over every saver surface. There is no cursor theme here to
  // show an arrow with; the full-screen saver, the only surface made here,
  // never asks for one.
  void ShowCursor(bool shown) override;
  // Nothing: the idle daemon that started the saver keeps counting, so its
  // later steps (locking, screens off) still come. An idle inhibitor would
  // hold them back.
  void SetScreenSaverRunning(bool) override {}

  // Like NT, the desktop's own locker owns the password.
  PasswordCheck* PasswordCheckOrNull() override { return nullptr; }
  PasswordChange* PasswordChangeOrNull() override { return nullptr; }

  struct State;  // the protocol objects and their listeners

 private:
  std::string commandLine_;
  SettingsStore& settings_;
  std::unique_ptr<State> state_;
};

}  // namespace vorlash
