/*
 * Stands in for the settings store and the host platform with scripted state: answers come from
 * plain members, and most calls append a line to a log. Settings keys live in a map that handles
 * refer to by path, so open, query, set and close work on shared contents. On the platform side,
 * queued events come out through polling, and hooks run during sleeping and password checking let
 * a caller change state midway. The log keeps call order, which Calls and Count then search by
 * prefix.
 */
#include "tests/host/fake_platform.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace vorlash::testing {

namespace {

// The cast to unsigned char matters because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The handle holds the lowered path rather than a pointer into the map, so every use looks the key
// up again and sees its current values.
struct FakeKey {
  std::string path;
};

}  // namespace

// Settings store ------------------------------------------------------------

bool FakeSettingsStore::OpenKey(const char* subKey, SettingsKey* key) {
  log.push_back(std::string("OpenKey ") + subKey);
  auto it = keys.find(Lower(subKey));
  // A key can exist and still refuse to open; either failure leaves the handle count unchanged.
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
  // On entry *size is the buffer's capacity. A 4-byte value offered 3 bytes fails with neither the
  // buffer nor *size touched.
  if (bytes.size() > *size) return false;
  std::copy(bytes.begin(), bytes.end(), data);
  // Must run while *size still holds the capacity: a 4-byte value in an 8-byte buffer gets 0xEE in
  // bytes 4 to 7, and only then does *size become 4.
  if (scribblesPastData) std::fill(data + bytes.size(), data + *size, static_cast<unsigned char>(0xEE));
  *size = static_cast<uint32_t>(bytes.size());
  return true;
}

bool FakeSettingsStore::CreateKey(const char* subKey, SettingsKey* key) {
  log.push_back(std::string("CreateKey ") + subKey);
  if (createFails) return false;
  // Indexing adds the key when absent and keeps the values of one already there.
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

// Frees the handle, so it must not be used again. openHandles returns to zero only when each
// successful open or create has its close.
void FakeSettingsStore::CloseKey(SettingsKey key) {
  log.push_back("CloseKey");
  delete static_cast<FakeKey*>(key);
  --openHandles;
}

// Stores the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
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

namespace {

const char* KindName(EventKind kind) {
  switch (kind) {
    case EventKind::KeyPressed: return "KeyPressed";
    case EventKind::ButtonPressed: return "ButtonPressed";
    case EventKind::PointerMoved: return "PointerMoved";
    case EventKind::ActivationLost: return "ActivationLost";
    case EventKind::CloseRequested: return "CloseRequested";
    case EventKind::SurfaceResized: return "SurfaceResized";
    case EventKind::SurfaceGone: return "SurfaceGone";
    case EventKind::Quit: return "Quit";
    case EventKind::VisibilityChanged: return "VisibilityChanged";
  }
  return "?";
}

}  // namespace

bool FakePlatform::FakeCheck::Verify() {
  FakePlatform& p = *platform;
  p.log.push_back("Verify");
  // The hook runs before the answer is read, so it can still change verifyAnswer.
  if (p.duringVerify) p.duringVerify();
  return p.verifyAnswer;
}

void FakePlatform::FakeChange::Change(NativeWindow owner) {
  platform->log.push_back("ChangePassword " + std::to_string(owner));
}

// Both helpers point back at this object, so it has to stay at its address while they are in use.
FakePlatform::FakePlatform() {
  check_.platform = this;
  change_.platform = this;
}

NativeWindow FakePlatform::ForegroundWindow() {
  log.push_back("ForegroundWindow");
  return foreground;
}

std::optional<bool> FakePlatform::RunConfigDialog(NativeWindow owner, bool useMirrors,
                                                  const std::function<bool(bool)>& store) {
  log.push_back("RunConfigDialog owner=" + std::to_string(owner) +
                " shows=" + std::to_string(useMirrors));
  // Without an answer, store is not called and storeKept keeps its earlier value. A failed store
  // shows only in storeKept, not in the returned answer.
  if (dialogAnswer) storeKept = store(*dialogAnswer);
  return dialogAnswer;
}

void FakePlatform::ShowErrorBox(const char* text, const char* caption) {
  log.push_back(std::string("ErrorBox ") + caption + ": " + text);
}

SurfaceSetup FakePlatform::CreateSurface(SurfaceKind kind, NativeWindow parent) {
  log.push_back(std::string("CreateSurface ") +
                (kind == SurfaceKind::FullScreen ? "fullscreen" : "preview") +
                " parent=" + std::to_string(parent));
  if (surfaceSetup == SurfaceSetup::Created) surfaceAlive = true;
  return surfaceSetup;
}

SurfaceSize FakePlatform::Size() { return size; }

GlSetup FakePlatform::CreateGl() {
  log.push_back("CreateGl");
  return glSetup;
}

void FakePlatform::ShowSurface() { log.push_back("ShowSurface"); }

void FakePlatform::Swap() { log.push_back("Swap"); }
GlFunctionLookup FakePlatform::GlFunctions() {
  log.push_back("GlFunctions");
  return glFunctions;
}

// Events still queued are dropped with the surface, and the log tells a live surface from one
// already gone.
void FakePlatform::DestroySurface() {
  log.push_back(surfaceAlive ? "DestroySurface" : "DestroySurface (gone)");
  surfaceAlive = false;
  events.clear();
}

void FakePlatform::ReleaseGl() { log.push_back("ReleaseGl"); }

// Events leave in the order queued. An empty poll logs nothing, and SurfaceGone takes effect when
// polled, not when queued.
std::optional<Event> FakePlatform::PollEvent() {
  if (events.empty()) return std::nullopt;
  const Event event = events.front();
  events.pop_front();
  log.push_back(std::string("Poll ") + KindName(event.kind));
  if (event.kind == EventKind::SurfaceGone) surfaceAlive = false;
  return event;
}

// Returns without waiting and leaves tick alone; time moves only if the hook or the caller changes
// it.
void FakePlatform::SleepMs(uint32_t ms) {
  log.push_back("Sleep " + std::to_string(ms));
  if (duringSleep) duringSleep();
}

ScreenPoint FakePlatform::CursorPosition() { return cursor; }

uint32_t FakePlatform::TickCount() { return tick; }

void FakePlatform::ShowCursor(bool shown) {
  cursorShown = shown;
  log.push_back(shown ? "ShowCursor shown" : "ShowCursor hidden");
}

void FakePlatform::SetScreenSaverRunning(bool running) {
  screenSaverRunning = running;
  log.push_back(std::string("SetScreenSaverRunning ") + (running ? "1" : "0"));
}

PasswordCheck* FakePlatform::PasswordCheckOrNull() {
  return hasPasswordCheck ? &check_ : nullptr;
}

PasswordChange* FakePlatform::PasswordChangeOrNull() {
  return hasPasswordChange ? &change_ : nullptr;
}

void FakePlatform::Queue(EventKind kind) { events.push_back(Event{kind}); }

void FakePlatform::Queue(const Event& event) { events.push_back(event); }

std::vector<std::string> FakePlatform::Calls(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& entry : log) {
    // Searching backwards from position 0 can match only at the start, so "ShowCursor" finds both
    // the shown and hidden entries.
    if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
  }
  return out;
}

int FakePlatform::Count(const std::string& prefix) const {
  return static_cast<int>(Calls(prefix).size());
}

}  // namespace vorlash::testing
