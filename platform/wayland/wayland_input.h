// What the seat's keyboard and pointer tell about the saver's surfaces, as
// the host's neutral events. No Wayland calls here: the platform decodes
// the protocol and hands over plain values, so the choices are tested
// without a compositor.
//
// Where the pointer is: Wayland tells only surface-local positions, and
// only once the pointer enters one of the saver's surfaces, while the host
// reads its start position as soon as the surface is made. So positions
// here are offsets from where the pointer first entered a saver surface,
// (0, 0) until then: the host's start position is that point, and its
// threshold counts from there. Each surface sits at its output's place in
// the compositor's layout, in logical pixels (what the compositor moves the
// pointer in), so that a move from the picture onto a cover of another
// output is measured as one move.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "platform/platform.h"

namespace vorlash {

class WaylandInput {
 public:
  // A saver surface, by any pointer that names it (its wl_surface).
  using SurfaceId = const void*;

  // The surface's top-left corner in the layout; placed again when it
  // turns out to be on another output.
  void PlaceSurface(SurfaceId surface, int32_t x, int32_t y);
  // Gone, without any event: taking one's own surface away is no input.
  void RemoveSurface(SurfaceId surface);

  void KeyboardEnter(SurfaceId surface);
  void KeyboardLeave(SurfaceId surface);
  // The seat has no keyboard any more: nothing has the focus, and nothing
  // lost it to another program.
  void KeyboardGone();
  // A key going down: keysym is its symbol at the first level (unshifted),
  // altHeld whether Alt is among the active modifiers.
  void KeyPressed(uint32_t keysym, bool altHeld);

  void PointerEnter(SurfaceId surface, double x, double y);
  void PointerLeave(SurfaceId surface);
  void PointerMotion(double x, double y);
  // A button going down, by its Linux input code (BTN_LEFT, ...).
  void ButtonPressed(uint32_t code);

  // The compositor asks the surface to go (xdg_toplevel.close): the
  // surface is taken from the user, a loss of activation.
  void CloseAsked();

  // Platform events, in order with the input's.
  void Queue(const Event& event) { events_.push_back(event); }

  // After each batch of events read together: only now does a focus that
  // left one saver surface count as lost, since it may have moved to
  // another one in the same batch (leave, then enter).
  void EndOfBatch();

  std::optional<Event> Next();

  // From where the pointer first entered; (0, 0) before it did.
  ScreenPoint CursorPosition() const;

 private:
  struct Corner {
    int32_t x, y;
  };
  bool Known(SurfaceId surface) const { return surfaces_.count(surface) != 0; }
  void PointerAt(SurfaceId surface, double x, double y);

  std::map<SurfaceId, Corner> surfaces_;
  std::set<SurfaceId> focused_;
  bool focusLeft_ = false;  // a saver surface lost the focus in this batch
  SurfaceId pointerSurface_ = nullptr;
  bool entered_ = false;
  int64_t originX_ = 0, originY_ = 0;
  int64_t pointerX_ = 0, pointerY_ = 0;
  std::deque<Event> events_;
};

}  // namespace vorlash
