// vorlash::Platform on Win32, GDI and WGL. The saver window's procedure
// turns messages into events and does what Windows expects of a screen
// saver's window; the rules stay in the host.
#pragma once

#include <deque>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/monitor_covers.h"
#include "platform/win32/password_services.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/win32_headers.h"

namespace vorlash::win32 {

// The pixel format the saver asks for; every field not named is zero.
PIXELFORMATDESCRIPTOR SaverPixelFormat();

class Win32Platform : public Platform {
 public:
  // showCommand: how WinMain was asked to show the program's window.
  Win32Platform(HINSTANCE instance, int showCommand);
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  std::string FullCommandLine() override;
  NativeWindow ForegroundWindow() override;
  SettingsStore& Settings() override { return registry_; }
  std::optional<bool> RunConfigDialog(NativeWindow owner, bool useMirrors,
                                      const std::function<bool(bool)>& store) override;
  void ShowErrorBox(const char* text, const char* caption) override;

  SurfaceSetup CreateSurface(SurfaceKind kind, NativeWindow parent) override;
  SurfaceSize Size() override { return size_; }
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

  PasswordCheck* PasswordCheckOrNull() override;
  PasswordChange* PasswordChangeOrNull() override { return &passwordChange_; }

  // The saver's window while it exists, and the black windows over the
  // other monitors in full screen; for the layer's tests.
  HWND SurfaceWindow() const { return window_; }
  const std::vector<HWND>& CoverWindows() const { return covers_; }
  // Where the full-screen surface learns the monitors; the system's unless
  // a test says otherwise.
  void SetMonitorSource(MonitorSource source) { monitors_ = source; }

 private:
  static LRESULT CALLBACK SurfaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool cover);
  void ApplyCursor() const;
  void CreateCovers();
  void DestroyCovers();
  // Queues a VisibilityChanged when whether the preview can be seen changed.
  void NoteVisibility();

  HINSTANCE instance_;
  int showCommand_;
  RegistryStore registry_;
  bool classRegistered_ = false;
  bool coverClassRegistered_ = false;
  HWND window_ = nullptr;
  HWND previewParent_ = nullptr;
  std::vector<HWND> covers_;
  MonitorSource monitors_ = &SystemMonitors;
  bool visible_ = true;  // as last told to the host
  bool fullScreen_ = false;
  bool destroying_ = false;  // inside DestroySurface
  bool errorBoxUp_ = false;   // inside ShowErrorBox
  bool quitDeferred_ = false; // the window went while the box was up
  SurfaceSize size_ = {0, 0};
  HDC dc_ = nullptr;
  HGLRC context_ = nullptr;
  int cursorShown_ = -1;  // -1 until the host first says
  std::deque<Event> events_;
  PasswordLibraryCheck passwordCheck_{window_};
  PasswordLibraryChange passwordChange_;
};

}  // namespace vorlash::win32
