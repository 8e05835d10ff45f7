// vorlash::Platform on Win32, GDI and WGL: each operation is the one Win32
// call it is named after, nothing more. The rules stay in the host.
#pragma once

#include "platform/platform.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/win32_headers.h"

namespace vorlash::win32 {

// The saver window's real window procedure: turns the Win32 message into
// the host's Message and hands it to the procedure given to
// RegisterSaverClass.
LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The real dialog procedure of dialog 104, in front of the host's.
INT_PTR CALLBACK ConfigDialogThunk(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

class Win32Platform : public Platform {
 public:
  explicit Win32Platform(HINSTANCE instance);

  std::string FullCommandLine() override;
  WindowHandle ForegroundWindow() override;
  SettingsStore& Settings() override { return registry_; }
  intptr_t RunConfigDialog(WindowHandle owner, DialogProcedure procedure) override;
  void CheckDialogButton(DialogHandle dialog, int id, bool checked) override;
  bool IsDialogButtonChecked(DialogHandle dialog, int id) override;
  void EndDialogWith(DialogHandle dialog, intptr_t result) override;

  bool RegisterSaverClass(WindowProcedure procedure) override;
  bool QueryWindowRect(WindowHandle window, WindowRect* rect) override;
  void PrimaryScreenSize(int32_t* width, int32_t* height) override;
  WindowHandle CreateSaverWindow(const SaverWindowSpec& layout) override;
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
  // The full MSG of the last message taken off the queue, so that
  // translation and dispatch see its time and cursor point too.
  MSG MsgFor(const Message& message) const;

  HINSTANCE instance_;
  RegistryStore registry_;
  MSG lastMessage_{};
};

// The pixel format descriptor for a request: every field not named is zero.
PIXELFORMATDESCRIPTOR DescriptorFor(const PixelFormatRequest& request);

}  // namespace vorlash::win32
