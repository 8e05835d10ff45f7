#include "platform/x11/glx_visual.h"

#include <GL/glx.h>

namespace vorlash {
namespace {

// A failed query reads as 0, so a visual GLX knows nothing of fails the GLX_USE_GL test.
int Config(Display* display, XVisualInfo* visual, int attribute) {
  int value = 0;
  if (glXGetConfig(display, visual, attribute, &value) != 0) return 0;
  return value;
}

constexpr long kNotPreferredPenalty = 100000;
// Above the preferred visual's advantage: see SaverVisualPenalty.
constexpr long kAlphaPenalty = 10 * kNotPreferredPenalty;

bool IsSaverCapable(Display* display, XVisualInfo* visual) {
  if (visual->c_class != TrueColor && visual->c_class != DirectColor) return false;
  return Config(display, visual, GLX_USE_GL) && Config(display, visual, GLX_RGBA) &&
         Config(display, visual, GLX_DOUBLEBUFFER) && Config(display, visual, GLX_LEVEL) == 0 &&
         !Config(display, visual, GLX_STEREO);
}

long Penalty(Display* display, XVisualInfo* visual, VisualID preferred) {
  return SaverVisualPenalty(
      *visual, preferred,
      Config(display, visual, GLX_DEPTH_SIZE) + Config(display, visual, GLX_STENCIL_SIZE) +
          Config(display, visual, GLX_ACCUM_RED_SIZE) + Config(display, visual, GLX_AUX_BUFFERS));
}

}  // namespace

bool VisualHasAlpha(const XVisualInfo& visual) {
  int colourBits = 0;
  for (unsigned long bits = visual.red_mask | visual.green_mask | visual.blue_mask; bits != 0;
       bits &= bits - 1) {
    ++colourBits;
  }
  return colourBits > 0 && visual.depth > colourBits;
}

long SaverVisualPenalty(const XVisualInfo& visual, VisualID preferred, long ancillaryBits) {
  long penalty = 0;
  // A compositor takes the bits beyond the colours for alpha, and GL writes
  // them: in such a window the picture lets the desktop show through. So a
  // visual without them wins even over the parent's own, which X lets a
  // child of another depth have.
  if (VisualHasAlpha(visual)) penalty += kAlphaPenalty;
  if (visual.visualid != preferred) penalty += kNotPreferredPenalty;
  if (visual.depth != 24) penalty += 10000;
  if (visual.c_class != TrueColor) penalty += 1000;
  // The saver asks for no depth, stencil or accumulation buffer.
  return penalty + ancillaryBits;
}

XVisualInfo* ChooseSaverVisual(Display* display, int screen, VisualID preferred) {
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(display, &errorBase, &eventBase)) return nullptr;

  XVisualInfo pattern{};
  pattern.screen = screen;
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(display, VisualScreenMask, &pattern, &count);
  if (visuals == nullptr) return nullptr;

  // A capable preferred visual wins outright, as every other one pays the
  // not-preferred penalty. Asking GLX about each of a server's visuals
  // (hundreds on some) costs milliseconds of start-up, so it is asked first.
  int best = -1;
  for (int i = 0; i < count; ++i) {
    if (visuals[i].visualid != preferred) continue;
    if (IsSaverCapable(display, &visuals[i]) &&
        Penalty(display, &visuals[i], preferred) < kNotPreferredPenalty) {
      best = i;
    }
    break;
  }
  if (best < 0) {
    long bestPenalty = 0;
    for (int i = 0; i < count; ++i) {
      if (!IsSaverCapable(display, &visuals[i])) continue;
      const long penalty = Penalty(display, &visuals[i], preferred);
      // The strict comparison keeps the earlier visual on a tie.
      if (best < 0 || penalty < bestPenalty) {
        best = i;
        bestPenalty = penalty;
      }
    }
  }
  XVisualInfo* chosen = nullptr;
  if (best >= 0) {
    // The list is freed as a whole, so the winner is fetched again by its id as an allocation the
    // caller can own.
    pattern.visualid = visuals[best].visualid;
    chosen = XGetVisualInfo(display, VisualScreenMask | VisualIDMask, &pattern, &count);
  }
  XFree(visuals);
  return chosen;
}

}  // namespace vorlash
