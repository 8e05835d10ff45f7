// What the platform-free host asks of a platform (Win32, X11, or the
// recording fake of the tests), in the saver's own terms: one surface to
// draw on, a GL context for it, neutral events, a settings store, the
// configuration dialog, and a few system services. Each platform only
// translates; every rule of the saver stays in the host.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "render/gl_function_lookup.h"

namespace vorlash {

// A window of another program, by the number the command line gives: the
// preview's parent, the dialog's owner. 0 names none.
using NativeWindow = std::uintptr_t;
constexpr NativeWindow kNoWindow = 0;

struct ScreenPoint {
  int32_t x;
  int32_t y;
};

struct SurfaceSize {
  int32_t width;
  int32_t height;
};

enum class SurfaceKind {
  FullScreen,  // over the primary screen, taking the input
  Preview,     // inside a parent, drawing only
};

enum class SurfaceSetup {
  Created,
  ClassRefused,  // the system would not accept the saver's kind of window
  Failed,        // no surface (no parent, a parent that does not exist); quiet
};

// A double-buffered RGBA context on the surface, made current.
enum class GlSetup {
  Ready,
  NoPixelFormat,       // no suitable pixel format
  PixelFormatRefused,  // the format found could not be set
  NoContext,           // format set, but no context; frames then draw nothing
  Failed,              // no usable context, and the platform has said why: the run ends
};

enum class EventKind : uint8_t {
  KeyPressed,      // systemKey: Alt held, Alt itself, or F10
  ButtonPressed,   // left, right or middle; the wheel and side buttons are none
  PointerMoved,    // the position is read with CursorPosition()
  ActivationLost,  // the surface lost the focus or activation
  CloseRequested,  // systemCommand: the system's close or screen-save command
  SurfaceGone,     // destroyed from outside: the parent or the server went away
  Quit,            // the process is asked to end
  SurfaceResized,  // the surface has a new size (a preview following its parent); read Size()
  // Whether anybody can see the surface changed (visible): a preview whose
  // parent was hidden or minimised, a window fully covered. A surface is
  // taken as visible until the platform says otherwise.
  VisibilityChanged,
};

enum class Button : uint8_t { Left, Right, Middle };

struct Event {
  EventKind kind;
  bool systemKey = false;
  Button button = Button::Left;
  bool systemCommand = false;
  bool visible = true;  // VisibilityChanged: the new state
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
  // Why the last call that failed did, in words for the user; empty when
  // the store cannot say.
  virtual std::string LastFailure() const { return std::string(); }
};

// The system's own screen saver password, where the saver has to ask for it
// itself (Windows outside the NT family).
class PasswordCheck {
 public:
  virtual ~PasswordCheck() = default;
  // Shows the system's prompt over the surface and waits for the answer:
  // true when the saver may close. Input that reaches the surface while the
  // prompt is up belongs to the prompt and is never delivered as events.
  virtual bool Verify() = 0;
};

// The system's dialog that changes the screen saver password.
class PasswordChange {
 public:
  virtual ~PasswordChange() = default;
  virtual void Change(NativeWindow owner) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Start-up.
  virtual std::string FullCommandLine() = 0;
  virtual NativeWindow ForegroundWindow() = 0;
  virtual SettingsStore& Settings() = 0;
  // The configuration dialog, modal over owner (or none), showing
  // useMirrors: the user's choice after OK, nothing after a cancel.
  // OK hands the choice to store, which answers whether it was kept; a
  // platform may keep the dialog open to say that it was not.
  virtual std::optional<bool> RunConfigDialog(NativeWindow owner, bool useMirrors,
                                              const std::function<bool(bool)>& store) = 0;
  // A box that stays until the user has read it.
  virtual void ShowErrorBox(const char* text, const char* caption) = 0;

  // The saver's one surface. Creating a visible one may already show it.
  virtual SurfaceSetup CreateSurface(SurfaceKind kind, NativeWindow parent) = 0;
  virtual SurfaceSize Size() = 0;
  virtual GlSetup CreateGl() = 0;
  virtual void ShowSurface() = 0;
  virtual void Swap() = 0;
  // Finds entry points of the current context beyond OpenGL 1.1. Valid while
  // the context from CreateGl is current; the answer may be null.
  virtual GlFunctionLookup GlFunctions() = 0;
  // Hides and destroys the surface; no events for it follow. The GL context
  // stays usable (drawing nothing) until ReleaseGl. Harmless when gone.
  virtual void DestroySurface() = 0;
  // No context current, the context deleted, what is left of the surface freed.
  virtual void ReleaseGl() = 0;

  // Never waits.
  virtual std::optional<Event> PollEvent() = 0;
  virtual void SleepMs(uint32_t ms) = 0;

  virtual ScreenPoint CursorPosition() = 0;
  virtual uint32_t TickCount() = 0;  // milliseconds, wrapping at 2^32
  // Over the surface; the platform keeps it until told otherwise.
  virtual void ShowCursor(bool shown) = 0;
  virtual void SetScreenSaverRunning(bool running) = 0;

  // Null where the system or the desktop keeps the password itself.
  virtual PasswordCheck* PasswordCheckOrNull() = 0;
  virtual PasswordChange* PasswordChangeOrNull() = 0;
};

}  // namespace vorlash
