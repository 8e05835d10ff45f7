// The Linux platform: Xlib + GLX for the saver window, GTK 3 for the
// dialog and the error box. It only translates; the host holds the rules.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/x11/message_queue.h"

typedef struct _XDisplay Display;

namespace vorlash {

class X11Platform : public Platform {
 public:
  // The display opens at the first call that needs it, so modes without a
  // window run without one. settings must outlive the platform.
  X11Platform(int argc, const char* const* argv, SettingsStore& settings);
  ~X11Platform() override;
  X11Platform(const X11Platform&) = delete;
  X11Platform& operator=(const X11Platform&) = delete;

  std::string FullCommandLine() override;
  WindowHandle ForegroundWindow() override;
  SettingsStore& Settings() override;
  intptr_t RunConfigDialog(WindowHandle owner, DialogProcedure procedure) override;
  void CheckDialogButton(DialogHandle dialog, int id, bool checked) override;
  bool IsDialogButtonChecked(DialogHandle dialog, int id) override;
  void EndDialogWith(DialogHandle dialog, intptr_t result) override;

  bool RegisterSaverClass(WindowProcedure procedure) override;
  bool QueryWindowRect(WindowHandle window, WindowRect* rect) override;
  void PrimaryScreenSize(int32_t* width, int32_t* height) override;
  WindowHandle CreateSaverWindow(const SaverWindowSpec& wanted) override;
  void SetScreenSaverRunning(bool running) override;
  DeviceContext AcquireDeviceContext(WindowHandle window) override;
  int ChooseFormat(DeviceContext dc, const PixelFormatRequest& request) override;
  bool ApplyFormat(DeviceContext dc, int format, const PixelFormatRequest& request) override;
  GlContext CreateGlContext(DeviceContext dc) override;
  void MakeGlCurrent(DeviceContext dc, GlContext context) override;
  void ShowSaverWindow(WindowHandle window, int showCommand) override;
  bool PeekNextMessage(Message* message) override;
  void TranslateKeys(const Message& message) override;
  intptr_t DispatchToWindow(const Message& message) override;
  void SwapFrameBuffers(DeviceContext dc) override;
  void SleepMs(uint32_t ms) override;
  void ReleaseDeviceContext(WindowHandle window, DeviceContext dc) override;
  void DeleteGlContext(GlContext context) override;
  void ShowErrorBox(const char* text, const char* caption) override;

  intptr_t DefaultHandling(const Message& message) override;
  ScreenPoint CursorPosition() override;
  uint32_t TickCount() override;
  void SetCursorShape(CursorShape shape) override;
  void PostToWindow(WindowHandle window, MessageKind kind, uintptr_t wParam,
                    intptr_t lParam) override;
  intptr_t SendToWindow(WindowHandle window, MessageKind kind, uintptr_t wParam,
                        intptr_t lParam) override;
  void DestroySaverWindow(WindowHandle window) override;
  void PostQuit(int exitCode) override;

  bool IsNtFamily() override;
  LibraryHandle LoadSystemLibrary(const char* name) override;
  void* FindLibraryFunction(LibraryHandle library, const char* name) override;
  void FreeSystemLibrary(LibraryHandle library) override;
  int32_t CallVerifyScreenSavePwd(void* function, WindowHandle window) override;
  void CallPwdChangePassword(void* function, const char* provider, WindowHandle window,
                             uint32_t reserved1, uint32_t reserved2) override;

 private:
  struct Surface;  // the saver window's X and GLX resources

  bool EnsureDisplay();
  bool IsLiveSaverWindow(WindowHandle window) const;
  void ReadXEvents();
  void MarkWindowGone();
  void DestroyXWindow();
  void GrabInput();
  unsigned long CursorFor(CursorShape shape);

  std::string commandLine_;
  SettingsStore& settings_;
  Display* display_ = nullptr;
  bool displayTried_ = false;
  int screen_ = 0;
  unsigned long root_ = 0;
  int originX_ = 0, originY_ = 0;  // the primary screen's corner on the X screen
  int primaryWidth_ = 0, primaryHeight_ = 0;
  unsigned long wmProtocols_ = 0, wmDeleteWindow_ = 0;
  unsigned long hiddenCursor_ = 0, arrowCursor_ = 0;

  WindowProcedure procedure_ = nullptr;
  WindowHandle saverWindow_ = kNoWindow;
  bool fullScreen_ = false;
  bool destroyed_ = false;  // Destroy delivered; no further messages
  bool xWindowGone_ = false;  // the X window no longer exists
  bool terminationHandled_ = false;
  std::unique_ptr<Surface> surface_;
  MessageQueue queue_;
};

}  // namespace vorlash
