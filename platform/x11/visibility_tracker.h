// Whether anybody can see the saver's window, read off the X events of the
// window and of its ancestors, so that nothing is asked of the server per
// frame.
//
// The window shows when it is viewable (it and every ancestor mapped) and
// not fully covered. X tells both through two kinds of events:
// - VisibilityNotify on the window itself comes whenever its visibility
//   changes, and always when it becomes viewable; never when it stops
//   being viewable.
// - So becoming unviewable is seen as the UnmapNotify of the window or an
//   ancestor (StructureNotify on each): a settings window iconified or
//   withdrawn, a parent unmapped. A window manager may reparent a
//   top-level into a frame; then the ancestors change and are found anew.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/x11/xlib.h"

namespace vorlash {

class VisibilityTracker {
 public:
  enum class Outcome {
    Other,           // nothing that changes what is watched
    AncestorsMoved,  // a watched window has a new parent: call Rewatch
  };

  // window: the saver's; ancestors: its parent and theirs, nearest first,
  // the root left out. Taken as visible until told otherwise.
  void Start(Window window, std::vector<Window> ancestors);
  void Stop();

  // The window's map state as the server answered it (viewable or not),
  // once every window of the chain is watched. Events sent before the
  // answer are still to come; taken in order they leave the state right.
  void SetViewable(bool viewable) { viewable_ = viewable; }
  Outcome Observe(const XEvent& event);
  // After AncestorsMoved: the new chain (then SetViewable again).
  void Rewatch(std::vector<Window> ancestors) { ancestors_ = std::move(ancestors); }

  bool Visible() const { return viewable_ && !fullyObscured_; }
  // The state when it differs from the one last taken; the first one taken
  // is measured against visible, as the host takes a surface to be.
  std::optional<bool> TakeChange();

  const std::vector<Window>& Ancestors() const { return ancestors_; }

 private:
  bool Watched(Window window) const;

  Window window_ = 0;
  std::vector<Window> ancestors_;
  bool viewable_ = true;
  bool fullyObscured_ = false;
  bool reported_ = true;
};

// Asks for StructureNotify on `parent` (not a root window) and each window
// above it below the root, and answers them, nearest first. Windows of `previous` that are no
// longer among them are let go. One query per level: for the start and for
// a move, never per frame.
std::vector<Window> WatchAncestors(Display* display, Window parent,
                                   const std::vector<Window>& previous);

}  // namespace vorlash
