#pragma once

#include <cstdint>

#include "host/run_mode.h"
#include "host/saver_state.h"
#include "platform/platform.h"

namespace vorlash {

// What the frame loop needs of the renderer. The real one wraps the
// kaleidoscope; the host's tests use a recording one.
class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  virtual bool RenderFrame(uint32_t frameFlags) = 0;
  virtual int32_t PauseMs() const = 0;
  // The surface has a new size; called with the GL context current.
  virtual void Resize(int32_t width, int32_t height) {
    (void)width;
    (void)height;
  }
  // Frames start again after a spell in which nobody could see them.
  virtual void Resumed() {}
};

// Called with the GL context current; may answer null. glFunctions finds that
// context's entry points beyond OpenGL 1.1, and may itself be null.
using RendererFactory = FrameRenderer* (*)(int32_t width, int32_t height,
                                           GlFunctionLookup glFunctions);

extern const char kRegisterClassFailed[];
extern const char kChoosePixelFormatFailed[];
extern const char kSetPixelFormatFailed[];
extern const char kErrorCaption[];

// The saver's surface for one run of the preview or full-screen mode: set-up,
// the event-first frame loop, the rules for input and closing, take-down.
class SaverWindow {
 public:
  // Full screen watches the user; every other mode only draws.
  SaverWindow(Platform& platform, SaverState& state, RunMode mode);

  void Run(NativeWindow parent, RendererFactory createRenderer);

  // The surface and its GL context, with the failure boxes; false when the
  // run ends here.
  bool Open(NativeWindow parent);

  // Until the surface is closed or gone, or the process asked to quit:
  // every pending event first, then one frame.
  void RunFrameLoop(FrameRenderer& renderer);

  // One event as the rules of the mode say; answers false once the loop
  // has to end.
  bool HandleEvent(const Event& event);

  // The close that input asked for, once every event that came with it has
  // been handled (the loop calls it when no event is pending); answers
  // false once the loop has to end.
  bool RunPostedClose();

 private:
  bool Watching() const;
  void RequestClose();
  void RunClosePath();
  void BeginPasswordCheck();
  void EndPasswordCheck();
  void Close();
  void UpdateCursor();

  Platform& platform_;
  SaverState& state_;
  const bool fullScreen_;
  bool open_ = false;
  bool closePosted_ = false;  // input asked to close; the close path has not run since
  bool visible_ = true;       // frames are drawn only while somebody can see them
};

}  // namespace vorlash
