// A recording platform: every call is logged in order, and every answer is
// set by the test.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vorlash::testing {

// An in-memory registry of the current user.
class FakeSettingsStore : public SettingsStore {
 public:
  struct Value {
    std::vector<unsigned char> data;
  };
  struct Key {
    bool openable = true;  // false: exists, but all access is refused
    std::map<std::string, Value> values;
  };

  bool OpenKey(const char* subKey, SettingsKey* key) override;
  bool QueryValue(SettingsKey key, const char* name, unsigned char* data, uint32_t* size) override;
  bool CreateKey(const char* subKey, SettingsKey* key) override;
  bool SetDwordValue(SettingsKey key, const char* name, uint32_t value) override;
  void CloseKey(SettingsKey key) override;

  void SetDword(const std::string& key, const std::string& name, uint32_t value);
  void SetBytes(const std::string& key, const std::string& name, std::vector<unsigned char> data);

  std::map<std::string, Key> keys;
  bool createFails = false;
  std::vector<std::string> log;
  int openHandles = 0;
};

class FakePlatform : public Platform {
 public:
  FakePlatform();

  std::string FullCommandLine() override { return commandLine; }
  WindowHandle ForegroundWindow() override;
  SettingsStore& Settings() override { return settings; }
  intptr_t RunConfigDialog(WindowHandle owner, DialogProcedure procedure) override;
  void CheckDialogButton(DialogHandle dialog, int id, bool checked) override;
  bool IsDialogButtonChecked(DialogHandle dialog, int id) override;
  void EndDialogWith(DialogHandle dialog, intptr_t result) override;

  bool RegisterSaverClass(WindowProcedure procedure) override;
  bool QueryWindowRect(WindowHandle window, WindowRect* rect) override;
  void PrimaryScreenSize(int32_t* width, int32_t* height) override;
  WindowHandle CreateSaverWindow(const SaverWindowSpec& spec) override;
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

  // Queues a message as if it came from the system.
  void Queue(MessageKind kind, uintptr_t wParam = 0, intptr_t lParam = 0);
  // Delivers a message straight to the registered procedure.
  intptr_t Deliver(MessageKind kind, uintptr_t wParam = 0, intptr_t lParam = 0);
  // Log entries that start with prefix.
  std::vector<std::string> Calls(const std::string& prefix) const;
  int Count(const std::string& prefix) const;

  // Answers.
  std::string commandLine = "\"saver.scr\" /s";
  WindowHandle foreground = 0x4242;
  FakeSettingsStore settings;
  bool registerSucceeds = true;
  std::map<WindowHandle, WindowRect> windows;  // existing windows, by handle
  int32_t screenWidth = 1280, screenHeight = 1024;
  bool createSucceeds = true;
  WindowHandle nextWindow = 0x1000;
  int chosenFormat = 7;
  bool applySucceeds = true;
  ScreenPoint cursor = {640, 512};
  uint32_t tick = 100000;
  bool ntFamily = true;
  std::map<std::string, std::map<std::string, int>> libraries;  // name -> functions
  int32_t verifyAnswer = 1;
  std::function<void()> duringVerify;  // runs inside the password prompt
  std::function<void(DialogHandle, DialogProcedure)> dialogScript;
  std::map<int, bool> dialogChecks;

  // State.
  WindowProcedure procedure = nullptr;
  WindowHandle saverWindow = kNoWindow;
  bool windowAlive = false;
  bool screenSaverRunning = false;
  bool quitPosted = false;
  std::deque<Message> queue;
  std::vector<std::string> log;
  int loadedLibraries = 0;
  intptr_t dialogResult = -1;
};

}  // namespace vorlash::testing
