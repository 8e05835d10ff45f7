// The one narrow interface between the platform-free host and a platform
// (Win32, X11, or the recording fake of the tests). Names avoid the Win32
// A/W macros so that this header means the same with or without windows.h.
#pragma once

#include <cstdint>
#include <string>

namespace vorlash {

using WindowHandle = std::uintptr_t;  // 0: no window
constexpr WindowHandle kNoWindow = 0;
using DeviceContext = void*;
using GlContext = void*;
using LibraryHandle = void*;
using DialogHandle = void*;

struct ScreenPoint {
  int32_t x;
  int32_t y;
};

struct WindowRect {
  int32_t left, top, right, bottom;
};

enum class CursorShape { Hidden, Arrow };

// The window messages the host reacts to; everything else is Other.
enum class MessageKind : uint32_t {
  Create,
  Destroy,
  SetCursor,
  KeyDown,
  LeftButtonDown,
  RightButtonDown,
  MiddleButtonDown,
  MouseMove,
  Activate,
  ActivateApp,
  NcActivate,
  SysCommand,
  Close,
  Quit,
  Other,
};

// System command codes, as Windows numbers them.
constexpr uintptr_t kScScreenSave = 0xF140;
constexpr uintptr_t kScClose = 0xF060;

struct Message {
  WindowHandle window;
  MessageKind kind;
  uintptr_t wParam;
  intptr_t lParam;
  uint32_t native;  // the platform's own message number, for default handling
};

using WindowProcedure = intptr_t (*)(const Message& message);

enum class DialogMessageKind { InitDialog, Command, Other };
using DialogProcedure = intptr_t (*)(DialogHandle dialog, DialogMessageKind kind,
                                     uintptr_t wParam, intptr_t lParam);

constexpr int kCheckUseMirrors = 1001;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// The pixel format the saver asks for; every field not named is zero.
struct PixelFormatRequest {
  uint16_t version = 1;
  bool drawToWindow = true;
  bool supportOpenGl = true;
  bool doubleBuffer = true;
  bool rgba = true;
  uint8_t colorBits = 32;
};

struct SaverWindowSpec {
  bool child;          // Preview: a child of parent; FullScreen: a pop-up
  WindowHandle parent;
  int32_t x, y, width, height;
};

// Registry-like settings of the current user.
using SettingsKey = void*;
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Opens an existing key with all access rights.
  virtual bool OpenKey(const char* subKey, SettingsKey* key) = 0;
  // Reads at most *size bytes; fails for a missing value or a larger one.
  // On success *size is the value's length.
  virtual bool QueryValue(SettingsKey key, const char* name, unsigned char* data,
                          uint32_t* size) = 0;
  // Creates or opens a key, non-volatile, all access rights.
  virtual bool CreateKey(const char* subKey, SettingsKey* key) = 0;
  virtual bool SetDwordValue(SettingsKey key, const char* name, uint32_t value) = 0;
  virtual void CloseKey(SettingsKey key) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Start-up.
  virtual std::string FullCommandLine() = 0;
  virtual WindowHandle ForegroundWindow() = 0;
  virtual SettingsStore& Settings() = 0;
  // Dialog 104, modal, with its owner (or none) and procedure.
  virtual intptr_t RunConfigDialog(WindowHandle owner, DialogProcedure procedure) = 0;
  virtual void CheckDialogButton(DialogHandle dialog, int id, bool checked) = 0;
  virtual bool IsDialogButtonChecked(DialogHandle dialog, int id) = 0;
  virtual void EndDialogWith(DialogHandle dialog, intptr_t result) = 0;

  // Saver window, context and loop.
  virtual bool RegisterSaverClass(WindowProcedure procedure) = 0;
  virtual bool QueryWindowRect(WindowHandle window, WindowRect* rect) = 0;
  virtual void PrimaryScreenSize(int32_t* width, int32_t* height) = 0;
  // Delivers Create to the procedure before it answers.
  virtual WindowHandle CreateSaverWindow(const SaverWindowSpec& spec) = 0;
  virtual void SetScreenSaverRunning(bool running) = 0;
  virtual DeviceContext AcquireDeviceContext(WindowHandle window) = 0;
  virtual int ChooseFormat(DeviceContext dc, const PixelFormatRequest& request) = 0;  // 0: none
  virtual bool ApplyFormat(DeviceContext dc, int format, const PixelFormatRequest& request) = 0;
  virtual GlContext CreateGlContext(DeviceContext dc) = 0;
  virtual void MakeGlCurrent(DeviceContext dc, GlContext context) = 0;  // null: none
  virtual void ShowSaverWindow(WindowHandle window, int showCommand) = 0;
  virtual bool PeekNextMessage(Message* message) = 0;  // never waits
  virtual void TranslateKeys(const Message& message) = 0;
  virtual intptr_t DispatchToWindow(const Message& message) = 0;
  virtual void SwapFrameBuffers(DeviceContext dc) = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  virtual void ReleaseDeviceContext(WindowHandle window, DeviceContext dc) = 0;
  virtual void DeleteGlContext(GlContext context) = 0;
  virtual void ShowErrorBox(const char* text, const char* caption) = 0;

  // What the window procedure needs.
  virtual intptr_t DefaultHandling(const Message& message) = 0;
  virtual ScreenPoint CursorPosition() = 0;
  virtual uint32_t TickCount() = 0;
  virtual void SetCursorShape(CursorShape shape) = 0;
  virtual void PostToWindow(WindowHandle window, MessageKind kind, uintptr_t wParam,
                            intptr_t lParam) = 0;
  virtual intptr_t SendToWindow(WindowHandle window, MessageKind kind, uintptr_t wParam,
                                intptr_t lParam) = 0;
  virtual void DestroySaverWindow(WindowHandle window) = 0;
  virtual void PostQuit(int exitCode) = 0;

  // The system's password libraries, loaded at run time.
  virtual bool IsNtFamily() = 0;
  virtual LibraryHandle LoadSystemLibrary(const char* name) = 0;
  virtual void* FindLibraryFunction(LibraryHandle library, const char* name) = 0;
  virtual void FreeSystemLibrary(LibraryHandle library) = 0;
  // The calls themselves, so that calling conventions stay in the platform.
  virtual int32_t CallVerifyScreenSavePwd(void* function, WindowHandle window) = 0;
  virtual void CallPwdChangePassword(void* function, const char* provider, WindowHandle window,
                                     uint32_t reserved1, uint32_t reserved2) = 0;
};

}  // namespace vorlash
