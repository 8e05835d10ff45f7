// A recording platform: every call is logged in order, and every answer is
// set by the test.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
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
  bool scribblesPastData = false;  // a store that leaves junk after the value's bytes
  std::vector<std::string> log;
  int openHandles = 0;
};

class FakePlatform : public Platform {
 public:
  FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  std::string FullCommandLine() override { return commandLine; }
  NativeWindow ForegroundWindow() override;
  SettingsStore& Settings() override { return settings; }
  // Answers dialogAnswer, handing it to store first; storeKept records
  // the store's answer.
  std::optional<bool> RunConfigDialog(NativeWindow owner, bool useMirrors,
                                      const std::function<bool(bool)>& store) override;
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

  PasswordCheck* PasswordCheckOrNull() override;
  PasswordChange* PasswordChangeOrNull() override;

  // Queues an event as if it came from the system.
  void Queue(EventKind kind);
  void Queue(const Event& event);
  // Log entries that start with prefix.
  std::vector<std::string> Calls(const std::string& prefix) const;
  int Count(const std::string& prefix) const;

  // Answers.
  std::string commandLine = "\"saver.scr\" /s";
  NativeWindow foreground = 0x4242;
  FakeSettingsStore settings;
  std::optional<bool> dialogAnswer;  // none: cancelled
  std::optional<bool> storeKept;     // none: store never called
  SurfaceSetup surfaceSetup = SurfaceSetup::Created;
  SurfaceSize size = {1280, 1024};
  GlSetup glSetup = GlSetup::Ready;
  ScreenPoint cursor = {640, 512};
  uint32_t tick = 100000;
  bool hasPasswordCheck = false;
  bool verifyAnswer = true;
  std::function<void()> duringVerify;  // runs inside the password prompt
  std::function<void()> duringSleep;   // runs inside each SleepMs
  bool hasPasswordChange = true;

  // State.
  bool surfaceAlive = false;
  bool screenSaverRunning = false;
  bool cursorShown = true;
  GlFunctionLookup glFunctions = nullptr;  // what GlFunctions answers
  std::deque<Event> events;
  std::vector<std::string> log;

 private:
  struct FakeCheck : PasswordCheck {
    bool Verify() override;
    FakePlatform* platform = nullptr;
  };
  struct FakeChange : PasswordChange {
    void Change(NativeWindow owner) override;
    FakePlatform* platform = nullptr;
  };
  FakeCheck check_;
  FakeChange change_;
};

}  // namespace vorlash::testing
