#include "tests/host/fake_platform.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vorlash::testing {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const char* KindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Create: return "Create";
    case MessageKind::Destroy: return "Destroy";
    case MessageKind::SetCursor: return "SetCursor";
    case MessageKind::KeyDown: return "KeyDown";
    case MessageKind::LeftButtonDown: return "LeftButtonDown";
    case MessageKind::RightButtonDown: return "RightButtonDown";
    case MessageKind::MiddleButtonDown: return "MiddleButtonDown";
    case MessageKind::MouseMove: return "MouseMove";
    case MessageKind::Activate: return "Activate";
    case MessageKind::ActivateApp: return "ActivateApp";
    case MessageKind::NcActivate: return "NcActivate";
    case MessageKind::SysCommand: return "SysCommand";
    case MessageKind::Close: return "Close";
    case MessageKind::Quit: return "Quit";
    case MessageKind::Other: return "Other";
  }
  return "?";
}

struct FakeKey {
  std::string path;
};

}  // namespace

// Settings store ------------------------------------------------------------

bool FakeSettingsStore::OpenKey(const char* subKey, SettingsKey* key) {
  log.push_back(std::string("OpenKey ") + subKey);
  auto it = keys.find(Lower(subKey));
  if (it == keys.end() || !it->second.openable) return false;
  *key = new FakeKey{Lower(subKey)};
  ++openHandles;
  return true;
}

bool FakeSettingsStore::QueryValue(SettingsKey key, const char* name, unsigned char* data,
                                   uint32_t* size) {
  log.push_back(std::string("QueryValue ") + name);
  auto& values = keys[static_cast<FakeKey*>(key)->path].values;
  auto it = values.find(Lower(name));
  if (it == values.end()) return false;
  const auto& bytes = it->second.data;
  if (bytes.size() > *size) return false;
  std::copy(bytes.begin(), bytes.end(), data);
  *size = static_cast<uint32_t>(bytes.size());
  return true;
}

bool FakeSettingsStore::CreateKey(const char* subKey, SettingsKey* key) {
  log.push_back(std::string("CreateKey ") + subKey);
  if (createFails) return false;
  keys[Lower(subKey)];
  *key = new FakeKey{Lower(subKey)};
  ++openHandles;
  return true;
}

bool FakeSettingsStore::SetDwordValue(SettingsKey key, const char* name, uint32_t value) {
  log.push_back(std::string("SetDwordValue ") + name + " " + std::to_string(value));
  SetDword(static_cast<FakeKey*>(key)->path, name, value);
  return true;
}

void FakeSettingsStore::CloseKey(SettingsKey key) {
  log.push_back("CloseKey");
  delete static_cast<FakeKey*>(key);
  --openHandles;
}

void FakeSettingsStore::SetDword(const std::string& key, const std::string& name, uint32_t v) {
  SetBytes(key, name,
           {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)});
}

void FakeSettingsStore::SetBytes(const std::string& key, const std::string& name,
                                 std::vector<unsigned char> data) {
  keys[Lower(key)].values[Lower(name)].data = std::move(data);
}

// Platform --------------------------------------------------------------------

FakePlatform::FakePlatform() = default;

WindowHandle FakePlatform::ForegroundWindow() {
  log.push_back("ForegroundWindow");
  return foreground;
}

intptr_t FakePlatform::RunConfigDialog(WindowHandle owner, DialogProcedure dialogProcedure) {
  log.push_back("RunConfigDialog owner=" + std::to_string(owner));
  DialogHandle dialog = reinterpret_cast<DialogHandle>(0xD104);
  dialogProcedure(dialog, DialogMessageKind::InitDialog, 0, 0);
  if (dialogScript) dialogScript(dialog, dialogProcedure);
  return dialogResult;
}

void FakePlatform::CheckDialogButton(DialogHandle, int id, bool checked) {
  log.push_back("CheckDialogButton " + std::to_string(id) + " " + (checked ? "1" : "0"));
  dialogChecks[id] = checked;
}

bool FakePlatform::IsDialogButtonChecked(DialogHandle, int id) {
  log.push_back("IsDialogButtonChecked " + std::to_string(id));
  return dialogChecks[id];
}

void FakePlatform::EndDialogWith(DialogHandle, intptr_t result) {
  log.push_back("EndDialog " + std::to_string(result));
  dialogResult = result;
}

bool FakePlatform::RegisterSaverClass(WindowProcedure windowProcedure) {
  log.push_back("RegisterSaverClass");
  if (!registerSucceeds) return false;
  procedure = windowProcedure;
  return true;
}

bool FakePlatform::QueryWindowRect(WindowHandle window, WindowRect* rect) {
  log.push_back("QueryWindowRect " + std::to_string(window));
  auto it = windows.find(window);
  if (it == windows.end()) return false;
  *rect = it->second;
  return true;
}

void FakePlatform::PrimaryScreenSize(int32_t* width, int32_t* height) {
  log.push_back("PrimaryScreenSize");
  *width = screenWidth;
  *height = screenHeight;
}

WindowHandle FakePlatform::CreateSaverWindow(const SaverWindowSpec& spec) {
  log.push_back(std::string("CreateSaverWindow ") + (spec.child ? "child" : "popup") +
                " parent=" + std::to_string(spec.parent) + " " + std::to_string(spec.x) + "," +
                std::to_string(spec.y) + " " + std::to_string(spec.width) + "x" +
                std::to_string(spec.height));
  if (!createSucceeds) return kNoWindow;
  if (spec.child && windows.find(spec.parent) == windows.end()) return kNoWindow;
  saverWindow = nextWindow++;
  windowAlive = true;
  Deliver(MessageKind::Create);
  return saverWindow;
}

void FakePlatform::SetScreenSaverRunning(bool running) {
  log.push_back(std::string("SetScreenSaverRunning ") + (running ? "1" : "0"));
  screenSaverRunning = running;
}

DeviceContext FakePlatform::AcquireDeviceContext(WindowHandle) {
  log.push_back("AcquireDeviceContext");
  return reinterpret_cast<DeviceContext>(0xDC);
}

int FakePlatform::ChooseFormat(DeviceContext, const PixelFormatRequest& r) {
  log.push_back("ChooseFormat v" + std::to_string(r.version) + " bits" +
                std::to_string(r.colorBits) + (r.doubleBuffer ? " double" : "") +
                (r.drawToWindow ? " window" : "") + (r.supportOpenGl ? " opengl" : "") +
                (r.rgba ? " rgba" : ""));
  return chosenFormat;
}

bool FakePlatform::ApplyFormat(DeviceContext, int format, const PixelFormatRequest&) {
  log.push_back("ApplyFormat " + std::to_string(format));
  return applySucceeds;
}

GlContext FakePlatform::CreateGlContext(DeviceContext) {
  log.push_back("CreateGlContext");
  return reinterpret_cast<GlContext>(0x61);
}

void FakePlatform::MakeGlCurrent(DeviceContext dc, GlContext context) {
  log.push_back(std::string("MakeGlCurrent ") + (dc && context ? "context" : "none"));
}

void FakePlatform::ShowSaverWindow(WindowHandle, int showCommand) {
  log.push_back("ShowSaverWindow " + std::to_string(showCommand));
}

bool FakePlatform::PeekNextMessage(Message* message) {
  if (!queue.empty()) {
    *message = queue.front();
    queue.pop_front();
    log.push_back(std::string("Peek ") + KindName(message->kind));
    return true;
  }
  if (quitPosted) {
    quitPosted = false;
    *message = Message{kNoWindow, MessageKind::Quit, 0, 0, 0};
    log.push_back("Peek Quit");
    return true;
  }
  return false;
}

void FakePlatform::TranslateKeys(const Message&) {}

intptr_t FakePlatform::DispatchToWindow(const Message& message) {
  log.push_back(std::string("Dispatch ") + KindName(message.kind));
  if (!procedure || !windowAlive || message.window != saverWindow) return 0;
  return procedure(message);
}

void FakePlatform::SwapFrameBuffers(DeviceContext) { log.push_back("Swap"); }

void FakePlatform::SleepMs(uint32_t ms) { log.push_back("Sleep " + std::to_string(ms)); }

void FakePlatform::ReleaseDeviceContext(WindowHandle, DeviceContext) {
  log.push_back("ReleaseDeviceContext");
}

void FakePlatform::DeleteGlContext(GlContext) { log.push_back("DeleteGlContext"); }

void FakePlatform::ShowErrorBox(const char* text, const char* caption) {
  log.push_back(std::string("ErrorBox ") + caption + ": " + text);
}

intptr_t FakePlatform::DefaultHandling(const Message& message) {
  log.push_back(std::string("Default ") + KindName(message.kind));
  if (message.kind == MessageKind::Close) DestroySaverWindow(message.window);
  return 0;
}

ScreenPoint FakePlatform::CursorPosition() { return cursor; }

uint32_t FakePlatform::TickCount() { return tick; }

void FakePlatform::SetCursorShape(CursorShape shape) {
  log.push_back(std::string("SetCursorShape ") + (shape == CursorShape::Hidden ? "hidden" : "arrow"));
}

void FakePlatform::PostToWindow(WindowHandle window, MessageKind kind, uintptr_t wParam,
                                intptr_t lParam) {
  log.push_back(std::string("Post ") + KindName(kind));
  queue.push_back(Message{window, kind, wParam, lParam, 0});
}

intptr_t FakePlatform::SendToWindow(WindowHandle window, MessageKind kind, uintptr_t wParam,
                                    intptr_t lParam) {
  log.push_back(std::string("Send ") + KindName(kind));
  if (!procedure || window != saverWindow) return 0;
  return procedure(Message{window, kind, wParam, lParam, 0});
}

void FakePlatform::DestroySaverWindow(WindowHandle window) {
  log.push_back("DestroySaverWindow");
  if (!windowAlive || window != saverWindow) return;
  Deliver(MessageKind::Destroy);
  windowAlive = false;
}

void FakePlatform::PostQuit(int exitCode) {
  log.push_back("PostQuit " + std::to_string(exitCode));
  quitPosted = true;
}

bool FakePlatform::IsNtFamily() {
  log.push_back("IsNtFamily");
  return ntFamily;
}

LibraryHandle FakePlatform::LoadSystemLibrary(const char* name) {
  log.push_back(std::string("LoadSystemLibrary ") + name);
  auto it = libraries.find(name);
  if (it == libraries.end()) return nullptr;
  ++loadedLibraries;
  return &it->second;
}

void* FakePlatform::FindLibraryFunction(LibraryHandle library, const char* name) {
  log.push_back(std::string("FindLibraryFunction ") + name);
  auto* functions = static_cast<std::map<std::string, int>*>(library);
  auto it = functions->find(name);
  return it == functions->end() ? nullptr : &it->second;
}

void FakePlatform::FreeSystemLibrary(LibraryHandle) {
  log.push_back("FreeSystemLibrary");
  --loadedLibraries;
}

int32_t FakePlatform::CallVerifyScreenSavePwd(void*, WindowHandle window) {
  log.push_back("VerifyScreenSavePwd " + std::to_string(window));
  if (duringVerify) duringVerify();
  return verifyAnswer;
}

void FakePlatform::CallPwdChangePassword(void*, const char* provider, WindowHandle window,
                                         uint32_t reserved1, uint32_t reserved2) {
  log.push_back(std::string("PwdChangePasswordA ") + provider + " " + std::to_string(window) +
                " " + std::to_string(reserved1) + " " + std::to_string(reserved2));
}

void FakePlatform::Queue(MessageKind kind, uintptr_t wParam, intptr_t lParam) {
  queue.push_back(Message{saverWindow, kind, wParam, lParam, 0});
}

intptr_t FakePlatform::Deliver(MessageKind kind, uintptr_t wParam, intptr_t lParam) {
  if (!procedure) return 0;
  return procedure(Message{saverWindow, kind, wParam, lParam, 0});
}

std::vector<std::string> FakePlatform::Calls(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& entry : log) {
    if (entry.compare(0, prefix.size(), prefix) == 0) out.push_back(entry);
  }
  return out;
}

int FakePlatform::Count(const std::string& prefix) const {
  return static_cast<int>(Calls(prefix).size());
}

}  // namespace vorlash::testing
