/*
 * Turns focus, key, pointer and button news into a queue of neutral events, and keeps the
 * pointer's offset from where it first entered. Surfaces must be placed before they count: focus
 * or a pointer entering an unplaced one is ignored. Most events are queued at once, but a lost
 * focus is only noted and then settled by EndOfBatch, which has to follow each batch.
 */
#include "platform/wayland/wayland_input.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cmath>
#include <limits>

namespace vorlash {
namespace {

bool IsAltKey(uint32_t keysym) {
  return keysym == XKB_KEY_Alt_L || keysym == XKB_KEY_Alt_R || keysym == XKB_KEY_Meta_L ||
         keysym == XKB_KEY_Meta_R;
}

int32_t Clamped(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Rounds down, not towards zero, so steps stay even across an edge: -0.25 becomes -1, where a
// plain cast would give 0. The negated test also catches NaN.
int64_t Whole(double value) {
  // Fixed-point positions are finite; the guard keeps a cast defined.
  if (!(std::fabs(value) < 1e15)) return 0;
  return static_cast<int64_t>(std::floor(value));
}

}  // namespace

void WaylandInput::PlaceSurface(SurfaceId surface, int32_t x, int32_t y) {
  surfaces_[surface] = Corner{x, y};
}

void WaylandInput::RemoveSurface(SurfaceId surface) {
  surfaces_.erase(surface);
  focused_.erase(surface);
  if (pointerSurface_ == surface) pointerSurface_ = nullptr;
}

void WaylandInput::KeyboardEnter(SurfaceId surface) {
  if (Known(surface)) focused_.insert(surface);
}

void WaylandInput::KeyboardLeave(SurfaceId surface) {
  // Erasing tells whether the surface had the focus; a leave for one that never had it, or was
  // removed, is no loss.
  if (focused_.erase(surface) != 0) focusLeft_ = true;
}

void WaylandInput::KeyboardGone() {
  focused_.clear();
  focusLeft_ = false;
}

void WaylandInput::KeyPressed(uint32_t keysym, bool altHeld) {
  // Alt+F4 is the desktop's close command, as on X.
  if (altHeld && keysym == XKB_KEY_F4) {
    Event event{EventKind::CloseRequested};
    event.systemCommand = true;
    Queue(event);
    return;
  }
  Event event{EventKind::KeyPressed};
  event.systemKey = altHeld || IsAltKey(keysym) || keysym == XKB_KEY_F10;
  Queue(event);
}

void WaylandInput::PointerAt(SurfaceId surface, double x, double y) {
  // The lookup would insert a corner for an unknown surface. Both callers rule that out:
  // PointerEnter checks Known, and RemoveSurface clears pointerSurface_.
  const Corner corner = surfaces_[surface];
  pointerX_ = corner.x + Whole(x);
  pointerY_ = corner.y + Whole(y);
  // Only the first entry sets the origin. Entering at (100, 50) on a surface placed at (1920, 0)
  // stores (2020, 50); a motion to (90, 50) then reads as (-10, 0).
  if (!entered_) {
    entered_ = true;
    originX_ = pointerX_;
    originY_ = pointerY_;
  }
  Queue(Event{EventKind::PointerMoved});
}

void WaylandInput::PointerEnter(SurfaceId surface, double x, double y) {
  if (!Known(surface)) {
    pointerSurface_ = nullptr;
    return;
  }
  pointerSurface_ = surface;
  PointerAt(surface, x, y);
}

void WaylandInput::PointerLeave(SurfaceId surface) {
  if (pointerSurface_ == surface) pointerSurface_ = nullptr;
}

void WaylandInput::PointerMotion(double x, double y) {
  if (pointerSurface_ != nullptr) PointerAt(pointerSurface_, x, y);
}

void WaylandInput::ButtonPressed(uint32_t code) {
  Event event{EventKind::ButtonPressed};
  switch (code) {
    case BTN_LEFT: event.button = Button::Left; break;
    case BTN_MIDDLE: event.button = Button::Middle; break;
    case BTN_RIGHT: event.button = Button::Right; break;
    default: return;  // side and extra buttons; the wheel comes as an axis
  }
  Queue(event);
}

void WaylandInput::CloseAsked() { Queue(Event{EventKind::ActivationLost}); }

void WaylandInput::EndOfBatch() {
  if (focusLeft_ && focused_.empty()) Queue(Event{EventKind::ActivationLost});
  focusLeft_ = false;
}

std::optional<Event> WaylandInput::Next() {
  if (events_.empty()) return std::nullopt;
  const Event event = events_.front();
  events_.pop_front();
  return event;
}

ScreenPoint WaylandInput::CursorPosition() const {
  if (!entered_) return ScreenPoint{0, 0};
  return ScreenPoint{Clamped(pointerX_ - originX_), Clamped(pointerY_ - originY_)};
}

}  // namespace vorlash
