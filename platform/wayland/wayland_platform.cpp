/*
 * Runs the saver on a Wayland compositor: one full-screen window drawn through EGL, and black
 * windows over the other outputs. Listener callbacks write what the compositor says into one
 * shared State, and its input queue carries events to the host. DispatchFor is the pump that reads
 * the socket and runs those callbacks; PollEvent calls it when the queue is empty. Connect has to
 * succeed before CreateSurface, and that before CreateGl; DestroySurface then comes before
 * ReleaseGl. Two flags steer the rest: live while the host has a surface, broken once the
 * connection has failed.
 */
#include "platform/wayland/wayland_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <EGL/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>
#include <xkbcommon/xkbcommon.h>

#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include "platform/linux/failure_report.h"
#include "platform/linux/gtk_dialog_call.h"
#include "platform/linux/monotonic_clock.h"
#include "platform/linux/termination_signal.h"
#include "platform/linux/egl_display.h"
#include "platform/wayland/wayland_egl.h"
#include "platform/wayland/wayland_input.h"

namespace vorlash {

namespace {

// A compositor that has not shown the new surface by then never will.
constexpr int kConfigureWaitMs = 10000;
// Where no output says which one the picture went to, the covers go on
// every output but the first this long after the first frame.
constexpr uint32_t kOutputGuessMs = 1000;
// The largest side of a buffer: what GL drivers commonly take.
constexpr int32_t kLargestSide = 16384;

// libwayland's own messages: a protocol error is told with its cause by
// the platform; nothing else is for the user.
std::string g_lastWaylandLog;
// Keeps just the latest message, cut to 511 characters. Trailing newlines go, because
// CheckConnection appends the text to a one-line cause.
void KeepWaylandLog(const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  g_lastWaylandLog = text;
  while (!g_lastWaylandLog.empty() && g_lastWaylandLog.back() == '\n') g_lastWaylandLog.pop_back();
}

// For messages only; the connection itself is made by wl_display_connect, which reads the
// environment on its own.
std::string DisplayName() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name != nullptr && name[0] != '\0' ? name : "wayland-0";
}

void* EglFunction(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// Layout units to buffer pixels, multiplied in 64 bits so that the product cannot overflow before
// it is clamped. 1920 at scale 2 gives 3840, 10000 at scale 2 is held to 16384, and 0 becomes 1,
// since a buffer needs at least one pixel.
int32_t Side(int32_t logical, int32_t scale) {
  const int64_t pixels = static_cast<int64_t>(logical) * scale;
  return static_cast<int32_t>(std::clamp<int64_t>(pixels, 1, kLargestSide));
}

}  // namespace

// What the compositor has told about one screen, filled in piece by piece by the listeners below.
// Its address is the listeners' user data, so it lives behind a unique_ptr and must not move while
// its wl_output exists.
struct Output {
  WaylandPlatform::State* state = nullptr;
  uint32_t name = 0;  // the registry's
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  int32_t geometryX = 0, geometryY = 0;
  bool hasLogicalPosition = false;
  int32_t logicalX = 0, logicalY = 0;
  int32_t logicalWidth = 0, logicalHeight = 0;
  int32_t modeWidth = 0, modeHeight = 0;
  int32_t scale = 1;

  // Where it lies in the layout: xdg-output knows; wl_output's geometry
  // does on compositors that fill it in.
  int32_t X() const { return hasLogicalPosition ? logicalX : geometryX; }
  int32_t Y() const { return hasLogicalPosition ? logicalY : geometryY; }
  // The size in layout units. Without xdg-output it is derived from the mode: 3840 pixels at scale
  // 2 make 1920. It is 0 as long as neither has been told.
  int32_t Width() const { return logicalWidth > 0 ? logicalWidth : modeWidth / std::max(scale, 1); }
  int32_t Height() const {
    return logicalHeight > 0 ? logicalHeight : modeHeight / std::max(scale, 1);
  }
};

// One saver surface: the picture, or a black cover on another output.
struct Toplevel {
  WaylandPlatform::State* state = nullptr;
  bool picture = false;
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  Output* output = nullptr;  // where it is shown, or asked to be
  int32_t pendingWidth = 0, pendingHeight = 0;  // the last toplevel configure
  // Set by the first xdg_surface configure; CreateSurface waits for it, since no buffer may be
  // attached before that.
  bool configured = false;
  int32_t width = 0, height = 0;  // in the layout
  // A cover's black buffer, with the viewport that stretches it.
  wp_viewport* viewport = nullptr;
  wl_buffer* buffer = nullptr;
  int32_t bufferWidth = 0, bufferHeight = 0;
};

// Everything that belongs to the connection, and the user data of the registry and seat listeners.
// A null handle means the object was not offered, not made yet or already given back, and the
// release steps rely on that, so reset a handle whenever its object is destroyed.
struct WaylandPlatform::State {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  uint32_t compositorVersion = 0;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wp_viewporter* viewporter = nullptr;
  zxdg_output_manager_v1* outputManager = nullptr;
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  std::vector<std::unique_ptr<Output>> outputs;

  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* keyState = nullptr;

  EGLDisplay egl = EGL_NO_DISPLAY;
  EGLConfig eglConfig = nullptr;
  EGLContext eglContext = EGL_NO_CONTEXT;
  EGLSurface eglSurface = EGL_NO_SURFACE;
  wl_egl_window* eglWindow = nullptr;

  std::unique_ptr<Toplevel> picture;
  std::vector<std::unique_ptr<Toplevel>> covers;
  int32_t scale = 1;  // the picture's buffer scale
  // True from the end of a successful CreateSurface until DestroySurface or the loss of the
  // connection. Swaps, covers and resize events happen only while it is set.
  bool live = false;
  bool coversMade = false;
  bool framesShown = false;
  uint32_t firstFrameTick = 0;
  bool cursorShown = true;
  // The serial of the latest pointer enter, which a request to change the cursor has to quote.
  uint32_t pointerSerial = 0;
  bool pointerOnSaver = false;
  bool broken = false;      // the connection has failed
  // SurfaceGone has been handed out, so that it is not told twice.
  bool goneTold = false;
  bool terminationHandled = false;
  std::string failureCause;
  WaylandInput input;

  ~State();
  bool DispatchFor(int timeoutMs);
  bool CheckConnection();
  Output* OutputOf(wl_output* output);
  Output* GuessPictureOutput();
  Toplevel* MakeToplevel(bool picture, Output* output);
  void DestroyToplevel(Toplevel* toplevel);
  void PlacePicture(Output* output);
  void ApplyPictureSize();
  void PictureConfigured();
  void CoverConfigured(Toplevel* cover);
  void MakeCovers();
  void HideCursor();
  void MarkOpaque(Toplevel* toplevel);
  void Release();
  void ReleaseConnection();
};

namespace {

using State = WaylandPlatform::State;

// --- outputs -------------------------------------------------------------

void OutputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                    const char*, const char*, int32_t) {
  auto* output = static_cast<Output*>(data);
  output->geometryX = x;
  output->geometryY = y;
}

void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  auto* output = static_cast<Output*>(data);
  // An output may list several modes; only the one in use gives its size.
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  output->modeWidth = width;
  output->modeHeight = height;
}

// Closes a group of output events. Place and scale are acted on here and not in the single
// handlers, so that a half-updated output is never used.
void OutputDone(void* data, wl_output*) {
  auto* output = static_cast<Output*>(data);
  State* state = output->state;
  // A new place in the layout, or a new scale for the picture's buffer.
  if (state->picture && state->picture->output == output) state->PlacePicture(output);
  for (auto& cover : state->covers) {
    if (cover->output == output) state->input.PlaceSurface(cover->surface, output->X(), output->Y());
  }
}

void OutputScale(void* data, wl_output*, int32_t factor) {
  static_cast<Output*>(data)->scale = factor > 0 ? factor : 1;
}

// These two events belong to wl_output version 4, and RegistryGlobal binds at most 3. The entries
// are there because libwayland aborts when an event meets a null handler.
void OutputName(void*, wl_output*, const char*) {}
void OutputDescription(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {OutputGeometry, OutputMode,  OutputDone,
                                            OutputScale,    OutputName,  OutputDescription};

void XdgOutputPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto* output = static_cast<Output*>(data);
  // Needs its own flag because (0, 0) is an ordinary position; for the size, 0 can stand for
  // unknown.
  output->hasLogicalPosition = true;
  output->logicalX = x;
  output->logicalY = y;
}

void XdgOutputSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  auto* output = static_cast<Output*>(data);
  output->logicalWidth = width;
  output->logicalHeight = height;
}

void XdgOutputDone(void*, zxdg_output_v1*) {}
void XdgOutputName(void*, zxdg_output_v1*, const char*) {}
void XdgOutputDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputListener = {XdgOutputPosition, XdgOutputSize,
                                                    XdgOutputDone, XdgOutputName,
                                                    XdgOutputDescription};

// The manager and the outputs may be announced in either order, so this runs when either appears,
// and the later of the two finds both. The second test keeps an output from getting two xdg_output
// objects.
void WatchLayout(State* state, Output* output) {
  if (state->outputManager == nullptr || output->xdgOutput != nullptr) return;
  output->xdgOutput = zxdg_output_manager_v1_get_xdg_output(state->outputManager, output->output);
  zxdg_output_v1_add_listener(output->xdgOutput, &kXdgOutputListener, output);
}

// --- keyboard --------------------------------------------------------------

void KeyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  // The descriptor belongs to the receiver, so each path closes it, also the ones that do not use
  // the keymap.
  auto* state = static_cast<State*>(data);
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0 || state->xkb == nullptr) {
    close(fd);
    return;
  }
  // The mapping outlives the descriptor, which is why it can be closed before the text is read.
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  const char* chars = static_cast<const char*>(text);
  // The announced size covers the text's terminating zero as well; strnlen finds the real length
  // without reading past the mapping.
  xkb_keymap* keymap = xkb_keymap_new_from_buffer(state->xkb, chars, strnlen(chars, size),
                                                  XKB_KEYMAP_FORMAT_TEXT_V1,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  // A keymap that cannot be read leaves every key an ordinary one.
  xkb_state* keyState = keymap != nullptr ? xkb_state_new(keymap) : nullptr;
  // The old pair goes only after the new one has been tried. Keymap and state are then set
  // together or both left null, so KeyboardKey and KeyboardModifiers need to test keyState alone.
  // The xkb unref functions accept null.
  xkb_state_unref(state->keyState);
  xkb_keymap_unref(state->keymap);
  state->keymap = keyState != nullptr ? keymap : nullptr;
  state->keyState = keyState;
  if (keyState == nullptr) xkb_keymap_unref(keymap);
}

void KeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
  static_cast<State*>(data)->input.KeyboardEnter(surface);
}

void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
  static_cast<State*>(data)->input.KeyboardLeave(surface);
}

void KeyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t keyState) {
  auto* state = static_cast<State*>(data);
  if (keyState != WL_KEYBOARD_KEY_STATE_PRESSED) return;
  // Without a usable keymap the press still goes on, with no symbol and no Alt, and so counts as
  // an ordinary key.
  uint32_t keysym = XKB_KEY_NoSymbol;
  bool altHeld = false;
  if (state->keyState != nullptr) {
    // The key's first symbol, unshifted, as the X11 saver reads it.
    const xkb_keycode_t code = key + 8;
    // Wayland sends Linux key codes, and XKB's lie 8 higher: Escape, code 1, is looked up as 9.
    // The layout is the one active for this key, so a switched layout is followed, while level 0
    // below leaves Shift out.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state->keyState, code);
    const xkb_keysym_t* symbols = nullptr;
    if (layout != XKB_LAYOUT_INVALID &&
        xkb_keymap_key_get_syms_by_level(state->keymap, code, layout, 0, &symbols) > 0) {
      keysym = symbols[0];
    }
    altHeld = xkb_state_mod_name_is_active(state->keyState, XKB_MOD_NAME_ALT,
                                           XKB_STATE_MODS_EFFECTIVE) > 0;
  }
  state->input.KeyPressed(keysym, altHeld);
}

void KeyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                       uint32_t locked, uint32_t group) {
  auto* state = static_cast<State*>(data);
  // The compositor has already worked out the modifiers, so its masks replace the state and no key
  // is tracked here. The group is passed as the locked layout, with the depressed and latched ones
  // at 0.
  if (state->keyState != nullptr) {
    xkb_state_update_mask(state->keyState, depressed, latched, locked, 0, 0, group);
  }
}

// The saver generates no repeats of its own, so the rate and delay are not kept.
void KeyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter,
                                                KeyboardLeave,  KeyboardKey,
                                                KeyboardModifiers, KeyboardRepeat};

// --- pointer ---------------------------------------------------------------

void PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                  wl_fixed_t y) {
  auto* state = static_cast<State*>(data);
  // Stored before HideCursor below, which has to send the serial of this very enter.
  state->pointerSerial = serial;
  state->input.PointerEnter(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
  // The surface is null when it was destroyed while the event was on its way; the input ignores
  // such an enter too, as it was never placed.
  state->pointerOnSaver = surface != nullptr;
  // The cursor image is undefined after each enter until the client sets it, so hiding it once is
  // not enough.
  if (!state->cursorShown) state->HideCursor();
}

void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface* surface) {
  auto* state = static_cast<State*>(data);
  state->pointerOnSaver = false;
  state->input.PointerLeave(surface);
}

void PointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  static_cast<State*>(data)->input.PointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                   uint32_t buttonState) {
  if (buttonState == WL_POINTER_BUTTON_STATE_PRESSED) {
    static_cast<State*>(data)->input.ButtonPressed(button);
  }
}

// The wheel and the rest of a pointer's news close nothing.
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
// Comes with version 8 of the pointer, above the 5 the seat is bound at; the entry only completes
// the table.
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener = {
    PointerEnter, PointerLeave,      PointerMotion,   PointerButton,       PointerAxis,
    PointerFrame, PointerAxisSource, PointerAxisStop, PointerAxisDiscrete, PointerAxisValue120};

// --- seat ------------------------------------------------------------------

void SeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
  // The event carries the full set of devices the seat has now, not a change. Comparing it with
  // the objects held shows what to get and what to give back, and a repeated announcement does
  // nothing.
  auto* state = static_cast<State*>(data);
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (keyboard && state->keyboard == nullptr) {
    state->keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(state->keyboard, &kKeyboardListener, state);
  } else if (!keyboard && state->keyboard != nullptr) {
    // The release request exists from version 3 on. On an older seat only the client's side of the
    // object can be destroyed.
    if (wl_keyboard_get_version(state->keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
      wl_keyboard_release(state->keyboard);
    } else {
      wl_keyboard_destroy(state->keyboard);
    }
    state->keyboard = nullptr;
    // No leave event will come for a keyboard that is gone, so the focus has to be cleared by
    // hand.
    state->input.KeyboardGone();
  }
  if (pointer && state->pointer == nullptr) {
    state->pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(state->pointer, &kPointerListener, state);
  } else if (!pointer && state->pointer != nullptr) {
    if (wl_pointer_get_version(state->pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
      wl_pointer_release(state->pointer);
    } else {
      wl_pointer_destroy(state->pointer);
    }
    state->pointer = nullptr;
    state->pointerOnSaver = false;
  }
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

// --- shell -------------------------------------------------------------------

void WmBasePing(void*, xdg_wm_base* wmBase, uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }

// Pings are answered while events are dispatched. A host that stops polling stops answering as
// well, and the compositor may then treat the saver as hung.
const xdg_wm_base_listener kWmBaseListener = {WmBasePing};

void SurfaceEnter(void* data, wl_surface*, wl_output* entered) {
  auto* toplevel = static_cast<Toplevel*>(data);
  Output* output = toplevel->state->OutputOf(entered);
  // The output can be one that is not in the list, such as one just removed or one too old to be
  // bound.
  if (output == nullptr) return;
  if (toplevel->picture) {
    toplevel->state->PlacePicture(output);
  } else {
    toplevel->output = output;
    toplevel->state->input.PlaceSurface(toplevel->surface, output->X(), output->Y());
  }
}

// The output entered last stays noted; the enter for another one replaces it.
void SurfaceLeave(void*, wl_surface*, wl_output*) {}

const wl_surface_listener kSurfaceListener = {SurfaceEnter, SurfaceLeave};

void XdgSurfaceConfigure(void* data, xdg_surface* xdgSurface, uint32_t serial) {
  auto* toplevel = static_cast<Toplevel*>(data);
  // The acknowledgement has to come before the commit that answers it. A cover commits in
  // CoverConfigured, the picture with its next buffer swap.
  xdg_surface_ack_configure(xdgSurface, serial);
  if (toplevel->picture) {
    toplevel->state->PictureConfigured();
  } else {
    toplevel->state->CoverConfigured(toplevel);
  }
}

const xdg_surface_listener kXdgSurfaceListener = {XdgSurfaceConfigure};

// Only stored here: the size takes effect with the xdg_surface configure that ends the sequence,
// where the two Configured methods read it.
void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  auto* toplevel = static_cast<Toplevel*>(data);
  toplevel->pendingWidth = width;
  toplevel->pendingHeight = height;
}

void ToplevelClose(void* data, xdg_toplevel*) {
  static_cast<Toplevel*>(data)->state->input.CloseAsked();
}

// Both events are newer than version 2 of the shell, the highest RegistryGlobal binds.
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose,
                                                 ToplevelBounds, ToplevelCapabilities};

// --- registry ----------------------------------------------------------------

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
  // Asking for more than is offered is a protocol error, and asking for more than wanted could
  // bring events the listener tables do not have. Offered 6 and wanted 4 binds 4; offered 3 binds
  // 3.
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void RegistryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                    uint32_t version) {
  auto* state = static_cast<State*>(data);
  const std::string which = interface;
  if (which == wl_compositor_interface.name && state->compositor == nullptr) {
    // Kept for PlacePicture, since a surface's buffer scale can be set only from version 3 on.
    state->compositorVersion = std::min(version, 4u);
    state->compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (which == wl_shm_interface.name && state->shm == nullptr) {
    state->shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (which == xdg_wm_base_interface.name && state->wmBase == nullptr) {
    state->wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
    xdg_wm_base_add_listener(state->wmBase, &kWmBaseListener, state);
  } else if (which == wp_viewporter_interface.name && state->viewporter == nullptr) {
    state->viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (which == zxdg_output_manager_v1_interface.name && state->outputManager == nullptr) {
    state->outputManager = Bind<zxdg_output_manager_v1>(
        registry, name, &zxdg_output_manager_v1_interface, version, 2);
    // Outputs announced before the manager have been waiting for it.
    for (auto& output : state->outputs) WatchLayout(state, output.get());
  } else if (which == wl_seat_interface.name && state->seat == nullptr) {
    // The first seat: the one a desktop has.
    state->seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
    wl_seat_add_listener(state->seat, &kSeatListener, state);
  } else if (which == wl_output_interface.name && version >= 2) {
    // Older outputs send neither a scale nor the done event that OutputDone depends on, so they
    // are left out altogether.
    auto output = std::make_unique<Output>();
    output->state = state;
    output->name = name;
    output->output = Bind<wl_output>(registry, name, &wl_output_interface, version, 3);
    // The listener keeps the bare pointer. Moving the unique_ptr into the vector, and the vector
    // growing later, leave the object itself in place.
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    WatchLayout(state, output.get());
    state->outputs.push_back(std::move(output));
  }
}

void RegistryGlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto* state = static_cast<State*>(data);
  // The registry reports a removal by number alone; a number that matches no output belongs to
  // another kind of global and is ignored.
  auto it = std::find_if(state->outputs.begin(), state->outputs.end(),
                         [name](const std::unique_ptr<Output>& o) { return o->name == name; });
  if (it == state->outputs.end()) return;
  Output* output = it->get();
  // Its cover goes with it; the compositor moves the picture elsewhere and
  // says so.
  for (auto cover = state->covers.begin(); cover != state->covers.end();) {
    if ((*cover)->output == output) {
      // Toplevel has no destructor of its own, so its Wayland objects must be destroyed before the
      // vector drops it.
      state->DestroyToplevel(cover->get());
      cover = state->covers.erase(cover);
    } else {
      ++cover;
    }
  }
  // Otherwise the picture would keep a pointer to the output freed below. With null,
  // PictureConfigured falls back on the first output until an enter names a new one.
  if (state->picture && state->picture->output == output) state->picture->output = nullptr;
  if (output->xdgOutput != nullptr) zxdg_output_v1_destroy(output->xdgOutput);
  if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output->output);
  } else {
    wl_output_destroy(output->output);
  }
  // Last, because it frees the output that the lines above still use.
  state->outputs.erase(it);
}

const wl_registry_listener kRegistryListener = {RegistryGlobal, RegistryGlobalRemove};

// A black buffer for a cover, from a zero-filled file: XRGB zeros are black.
wl_buffer* BlackBuffer(wl_shm* shm, int32_t width, int32_t height) {
  // Four bytes a pixel: 1920 by 1080 has a stride of 7680 and takes 8294400 bytes. The product is
  // formed in 64 bits and then checked, because the protocol passes pool sizes as 32-bit signed
  // numbers.
  const int64_t stride = static_cast<int64_t>(width) * 4;
  const int64_t size = stride * height;
  if (width <= 0 || height <= 0 || size > INT32_MAX) return nullptr;
  const int fd = memfd_create("vorlash-saver-cover", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  wl_buffer* buffer = nullptr;
  // Growing the empty file is what fills it with zeros; nothing is ever written to it.
  if (ftruncate(fd, size) == 0) {
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride),
                                       WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, and the request carries
    // its own duplicate of the descriptor, so both can go right away.
    wl_shm_pool_destroy(pool);
  }
  close(fd);
  return buffer;
}

}  // namespace

// --- the state's own steps -------------------------------------------------

WaylandPlatform::State::~State() { Release(); }

// Serves the destructor and the failures of Connect. The handles are null afterwards, so a second
// run changes nothing.
void WaylandPlatform::State::Release() {
  if (display != nullptr) ReleaseConnection();
  xkb_state_unref(keyState);
  xkb_keymap_unref(keymap);
  xkb_context_unref(xkb);
  keyState = nullptr;
  keymap = nullptr;
  xkb = nullptr;
}

// Takes everything down from the users to the used: the context is released before its surface is
// destroyed, the EGL surface before the wl_egl_window, that before the wl_surface, and EGL before
// the connection it runs on. Changing the order would leave an object working on one already
// freed.
void WaylandPlatform::State::ReleaseConnection() {
  for (auto& cover : covers) DestroyToplevel(cover.get());
  covers.clear();
  if (eglSurface != EGL_NO_SURFACE || eglContext != EGL_NO_CONTEXT) {
    eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (eglSurface != EGL_NO_SURFACE) eglDestroySurface(egl, eglSurface);
  eglSurface = EGL_NO_SURFACE;
  if (eglWindow != nullptr) wl_egl_window_destroy(eglWindow);
  eglWindow = nullptr;
  if (eglContext != EGL_NO_CONTEXT) eglDestroyContext(egl, eglContext);
  eglContext = EGL_NO_CONTEXT;
  if (picture) DestroyToplevel(picture.get());
  picture.reset();
  CloseEglDisplay(egl);
  egl = EGL_NO_DISPLAY;
  // Plain destroy calls will do here, without the release requests used in SeatCapabilities: the
  // disconnect below ends the compositor's side of these objects as well.
  if (keyboard != nullptr) wl_keyboard_destroy(keyboard);
  if (pointer != nullptr) wl_pointer_destroy(pointer);
  if (seat != nullptr) wl_seat_destroy(seat);
  keyboard = nullptr;
  pointer = nullptr;
  seat = nullptr;
  for (auto& output : outputs) {
    if (output->xdgOutput != nullptr) zxdg_output_v1_destroy(output->xdgOutput);
    wl_output_destroy(output->output);
  }
  outputs.clear();
  if (outputManager != nullptr) zxdg_output_manager_v1_destroy(outputManager);
  if (viewporter != nullptr) wp_viewporter_destroy(viewporter);
  if (wmBase != nullptr) xdg_wm_base_destroy(wmBase);
  if (shm != nullptr) wl_shm_destroy(shm);
  if (compositor != nullptr) wl_compositor_destroy(compositor);
  if (registry != nullptr) wl_registry_destroy(registry);
  outputManager = nullptr;
  viewporter = nullptr;
  wmBase = nullptr;
  shm = nullptr;
  compositor = nullptr;
  registry = nullptr;
  // Sends the destroy requests still buffered; on a failed connection there is nobody to send them
  // to.
  if (!broken) wl_display_flush(display);
  wl_display_disconnect(display);
  display = nullptr;
}

// Reads and handles what the compositor sent, waiting at most timeoutMs
// (0: not at all) for something to arrive; false once the connection has
// failed.
bool WaylandPlatform::State::DispatchFor(int timeoutMs) {
  if (broken) return false;
  // Reading may be announced only while no event waits in the queue, so the queue is emptied until
  // the call succeeds. From then on each path must end the announcement, by wl_display_read_events
  // or by wl_display_cancel_read.
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) return CheckConnection();
  }
  // Sent before the wait, since the compositor cannot answer requests it has not received. EAGAIN
  // means the socket is full for now; the remainder goes out with a later flush.
  if (wl_display_flush(display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display);
    return CheckConnection();
  }
  // The second descriptor lets a request to terminate end the wait early. When there is none, its
  // number is negative and poll is given just the first.
  pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {TerminationWakeFd(), POLLIN, 0}};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  const int ready = poll(fds, count, timeoutMs);
  // Errors and hang-ups are read too, because the read is what makes libwayland notice and record
  // the failure. A timeout, an interrupted poll or a mere wake-up cancels the read instead.
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    if (wl_display_read_events(display) < 0) return CheckConnection();
  } else {
    wl_display_cancel_read(display);
  }
  if (wl_display_dispatch_pending(display) < 0) return CheckConnection();
  // All events of this read have been handled now, so a focus that moved from one saver surface to
  // another has shown both its halves.
  input.EndOfBatch();
  return CheckConnection();
}

bool WaylandPlatform::State::CheckConnection() {
  if (broken) return false;
  const int error = wl_display_get_error(display);
  if (error == 0) return true;
  // Never cleared, so the failure is reported once at most; later calls return at the top.
  broken = true;
  if (error == EPROTO) {
    // The compositor refused a request of ours: told, as any refusal is.
    const wl_interface* interface = nullptr;
    uint32_t id = 0;
    const uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
    std::string cause = "protocol error " + std::to_string(code);
    if (interface != nullptr) cause += std::string(" on ") + interface->name;
    if (!g_lastWaylandLog.empty()) cause += ": " + g_lastWaylandLog;
    ReportFailure("the compositor ended the saver's connection", cause);
  }
  // Otherwise the compositor went away, which ends the saver quietly.
  return false;
}

Output* WaylandPlatform::State::OutputOf(wl_output* which) {
  for (auto& output : outputs) {
    if (output->output == which) return output.get();
  }
  return nullptr;
}

// Only called once the picture has a size. With outputs of 1920x1080 and 2560x1440 and a picture
// of 2560x1440, the second is chosen; with two of 1920x1080 the size proves nothing and the first
// is taken.
Output* WaylandPlatform::State::GuessPictureOutput() {
  if (outputs.empty()) return nullptr;
  // Before the picture is shown, the size it was given tells where it
  // goes when only one output has that size.
  Output* match = nullptr;
  int matches = 0;
  for (auto& output : outputs) {
    if (output->Width() == picture->width && output->Height() == picture->height) {
      match = output.get();
      ++matches;
    }
  }
  return matches == 1 ? match : outputs.front().get();
}

Toplevel* WaylandPlatform::State::MakeToplevel(bool isPicture, Output* output) {
  // The address is handed to three listeners, so the object must stay where it is. The caller owns
  // it and puts it into a unique_ptr, but DestroyToplevel has to run before that lets go.
  auto* toplevel = new Toplevel;
  toplevel->state = this;
  toplevel->picture = isPicture;
  toplevel->output = output;
  toplevel->surface = wl_compositor_create_surface(compositor);
  wl_surface_add_listener(toplevel->surface, &kSurfaceListener, toplevel);
  toplevel->xdgSurface = xdg_wm_base_get_xdg_surface(wmBase, toplevel->surface);
  xdg_surface_add_listener(toplevel->xdgSurface, &kXdgSurfaceListener, toplevel);
  toplevel->toplevel = xdg_surface_get_toplevel(toplevel->xdgSurface);
  xdg_toplevel_add_listener(toplevel->toplevel, &kToplevelListener, toplevel);
  xdg_toplevel_set_title(toplevel->toplevel, isPicture ? "SaverWindow" : "SaverCover");
  xdg_toplevel_set_app_id(toplevel->toplevel, "vorlash-saver");
  // Without an output the compositor chooses the screen, which is how the picture is made; covers
  // name theirs.
  xdg_toplevel_set_fullscreen(toplevel->toplevel, output != nullptr ? output->output : nullptr);
  if (!isPicture && viewporter != nullptr) {
    toplevel->viewport = wp_viewporter_get_viewport(viewporter, toplevel->surface);
  }
  // Makes the surface known to the input, which ignores unplaced ones. The picture starts at (0,
  // 0) and is moved by PlacePicture.
  input.PlaceSurface(toplevel->surface, output != nullptr ? output->X() : 0,
                     output != nullptr ? output->Y() : 0);
  // The first commit, without a buffer, asks for the first configure.
  wl_surface_commit(toplevel->surface);
  return toplevel;
}

// The protocol wants the toplevel role gone before the xdg_surface, and that before the
// wl_surface. The single null checks matter because DestroySurface may already have taken the
// first two; a null surface marks a toplevel fully destroyed. The struct itself is left to its
// owner.
void WaylandPlatform::State::DestroyToplevel(Toplevel* toplevel) {
  if (toplevel == nullptr || toplevel->surface == nullptr) return;
  // First, so that nothing in the input still names the surface once its address may be used
  // again.
  input.RemoveSurface(toplevel->surface);
  if (toplevel->viewport != nullptr) wp_viewport_destroy(toplevel->viewport);
  if (toplevel->toplevel != nullptr) xdg_toplevel_destroy(toplevel->toplevel);
  if (toplevel->xdgSurface != nullptr) xdg_surface_destroy(toplevel->xdgSurface);
  if (toplevel->buffer != nullptr) wl_buffer_destroy(toplevel->buffer);
  wl_surface_destroy(toplevel->surface);
  toplevel->viewport = nullptr;
  toplevel->toplevel = nullptr;
  toplevel->xdgSurface = nullptr;
  toplevel->buffer = nullptr;
  toplevel->surface = nullptr;
}

// The picture is on output: its place in the layout, and a buffer of that
// output's scale, so that a HiDPI screen gets its real pixels.
void WaylandPlatform::State::PlacePicture(Output* output) {
  picture->output = output;
  input.PlaceSurface(picture->surface, output->X(), output->Y());
  // An output of scale 2 gives a picture of 1920x1080 a buffer of 3840x2160. Compositors below
  // version 3 do not know the request, so there the scale stays 1.
  const int32_t wanted = compositorVersion >= 3 ? std::max(output->scale, 1) : 1;
  if (wanted == scale) return;
  scale = wanted;
  // The scale is pending until the next commit, which the next swap makes. The resize that follows
  // sets the size for new buffers, so scale and size are meant to change together.
  wl_surface_set_buffer_scale(picture->surface, scale);
  ApplyPictureSize();
}

void WaylandPlatform::State::ApplyPictureSize() {
  MarkOpaque(picture.get());
  if (eglWindow != nullptr) {
    wl_egl_window_resize(eglWindow, Side(picture->width, scale), Side(picture->height, scale), 0,
                         0);
  }
  // Before the surface is live the host has not been given it yet, and it reads Size() itself
  // afterwards; an event would only repeat that.
  if (live) input.Queue(Event{EventKind::SurfaceResized});
}

void WaylandPlatform::State::PictureConfigured() {
  int32_t width = picture->pendingWidth, height = picture->pendingHeight;
  // No size: the client picks; full screen, that is the output's.
  Output* output = picture->output != nullptr ? picture->output
                   : outputs.empty()          ? nullptr
                                              : outputs.front().get();
  if (width <= 0 && output != nullptr) width = output->Width();
  if (height <= 0 && output != nullptr) height = output->Height();
  // With no size from the compositor and none from an output, the old one stays. On the first
  // configure that is 0, which CreateSurface reports as a failure.
  if (width <= 0) width = picture->width;
  if (height <= 0) height = picture->height;
  const bool first = !picture->configured;
  picture->configured = true;
  // Configures also come for mere changes of state; an unchanged size must not cost the host a
  // resize.
  if (width == picture->width && height == picture->height) return;
  picture->width = width;
  picture->height = height;
  // At the first configure there is no EGL window to resize and no live surface to report on, so
  // the opaque region is all there is to set.
  if (first) {
    MarkOpaque(picture.get());
  } else {
    ApplyPictureSize();
  }
}

void WaylandPlatform::State::CoverConfigured(Toplevel* cover) {
  int32_t width = cover->pendingWidth, height = cover->pendingHeight;
  if (cover->output != nullptr) {
    if (width <= 0) width = cover->output->Width();
    if (height <= 0) height = cover->output->Height();
  }
  // Zero is valid neither for a buffer nor for a viewport's destination, and an output may not
  // have told its size yet.
  width = std::max(width, 1);
  height = std::max(height, 1);
  cover->configured = true;
  // Nothing to redraw, but the acknowledged configure still takes a commit to be applied.
  if (cover->buffer != nullptr && width == cover->width && height == cover->height) {
    wl_surface_commit(cover->surface);
    return;
  }
  cover->width = width;
  cover->height = height;
  // With a viewport one black pixel covers the output; without, a buffer
  // of its size does.
  const int32_t bufferWidth = cover->viewport != nullptr ? 1 : width;
  const int32_t bufferHeight = cover->viewport != nullptr ? 1 : height;
  // With a viewport the buffer stays 1 by 1 through every resize and is made once; without one, a
  // new size needs a new buffer.
  if (cover->buffer == nullptr || bufferWidth != cover->bufferWidth ||
      bufferHeight != cover->bufferHeight) {
    if (cover->buffer != nullptr) wl_buffer_destroy(cover->buffer);
    cover->buffer = BlackBuffer(shm, bufferWidth, bufferHeight);
    cover->bufferWidth = bufferWidth;
    cover->bufferHeight = bufferHeight;
  }
  if (cover->viewport != nullptr) wp_viewport_set_destination(cover->viewport, width, height);
  MarkOpaque(cover);
  // Viewport, region, buffer and damage are all pending state, and the single commit at the end
  // applies them as one change.
  wl_surface_attach(cover->surface, cover->buffer, 0, 0);
  wl_surface_damage(cover->surface, 0, 0, width, height);
  wl_surface_commit(cover->surface);
}

// Nothing shows through a saver surface (whatever a buffer's unused byte
// holds), so the compositor need draw nothing below it.
void WaylandPlatform::State::MarkOpaque(Toplevel* toplevel) {
  // Measured in surface units, not buffer pixels, so the scale plays no part. The compositor
  // copies the region, which can therefore be destroyed at once.
  wl_region* region = wl_compositor_create_region(compositor);
  wl_region_add(region, 0, 0, toplevel->width, toplevel->height);
  wl_surface_set_opaque_region(toplevel->surface, region);
  wl_region_destroy(region);
}

// Once it is known where the picture is: a cover on every other output.
void WaylandPlatform::State::MakeCovers() {
  // Called on each poll until it has done its work. It waits for a first frame because no output
  // is entered before the picture is on screen.
  if (coversMade || !live || !framesShown) return;
  Output* pictureOutput = picture->output;
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 it
  // gives 512 ms, which is still below the limit.
  if (pictureOutput == nullptr) {
    // No output has said it shows the picture: the first one stands for it.
    if (static_cast<uint32_t>(MonotonicMs() - firstFrameTick) < kOutputGuessMs) return;
    pictureOutput = outputs.empty() ? nullptr : outputs.front().get();
  }
  coversMade = true;
  for (auto& output : outputs) {
    if (output.get() == pictureOutput) continue;
    covers.emplace_back(MakeToplevel(false, output.get()));
  }
  wl_display_flush(display);
}

void WaylandPlatform::State::HideCursor() {
  // A null surface hides the pointer. The request counts only while the pointer is on one of the
  // client's surfaces, and PointerEnter calls this again at the next entry.
  if (pointer != nullptr && pointerOnSaver) {
    wl_pointer_set_cursor(pointer, pointerSerial, nullptr, 0, 0);
  }
}

// --- the platform ------------------------------------------------------------

WaylandPlatform::WaylandPlatform(std::string commandLine, SettingsStore& settings)
    : commandLine_(std::move(commandLine)), settings_(settings), state_(std::make_unique<State>()) {}

// Defined here because State is complete only in this file, and destroying the pointer to it needs
// the complete type.
WaylandPlatform::~WaylandPlatform() = default;

// Either everything is in place at the end or, after a failure, s.display is null again.
// CreateSurface, PollEvent and ReleaseGl test that one pointer to learn whether there is a
// connection.
bool WaylandPlatform::Connect(std::string* why) {
  State& s = *state_;
  if (s.display != nullptr) return true;
  // Installed before the first call that could log, so that the cause of an early failure is kept
  // as well.
  wl_log_set_handler_client(&KeepWaylandLog);
  // Before the seat's keyboard can send its keymap.
  s.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  s.display = wl_display_connect(nullptr);
  if (s.display == nullptr) {
    *why = "cannot connect to the Wayland compositor \"" + DisplayName() + "\" (" +
           std::strerror(errno) + ")";
    return false;
  }
  s.registry = wl_display_get_registry(s.display);
  wl_registry_add_listener(s.registry, &kRegistryListener, &s);
  // The globals, then what the new objects tell of themselves (the
  // outputs' places, the seat's keyboard and pointer).
  if (wl_display_roundtrip(s.display) < 0 || wl_display_roundtrip(s.display) < 0) {
    *why = "the Wayland compositor \"" + DisplayName() + "\" broke the connection";
    s.Release();
    return false;
  }
  // These three are indispensable. The viewporter, the output manager and the seat may be missing:
  // covers then use full-size buffers, places come from wl_output, and there is no input.
  const char* missing = s.compositor == nullptr || s.compositorVersion < 1 ? "wl_compositor"
                        : s.shm == nullptr                                   ? "wl_shm"
                        : s.wmBase == nullptr                                ? "xdg_wm_base"
                                                                             : nullptr;
  if (missing != nullptr) {
    *why = "the Wayland compositor \"" + DisplayName() + "\" offers no " + missing;
    s.Release();
    return false;
  }
  std::string eglWhy;
  void* egl = OpenWaylandEgl(s.display, &eglWhy);
  if (egl == nullptr) {
    *why = eglWhy + " at \"" + DisplayName() + "\"";
    s.Release();
    return false;
  }
  s.egl = static_cast<EGLDisplay>(egl);
  // Cannot come out empty on a sound display, as OpenWaylandEgl has already refused one without a
  // fitting config.
  s.eglConfig = static_cast<EGLConfig>(ChooseWaylandEglConfig(egl));
  return true;
}

std::optional<bool> WaylandPlatform::RunConfigDialog(NativeWindow owner, bool useMirrors,
                                                     const std::function<bool(bool)>& store) {
  // Uses nothing of state_, so the dialog can run without Connect.
  return RunGtkConfigDialog(owner, useMirrors, store, settings_,
                            "GTK cannot open the display \"" + DisplayName() + "\"");
}

void WaylandPlatform::ShowErrorBox(const char* text, const char* caption) {
  ReportFailure(text, state_->failureCause);
  // Only the full-screen saver runs here: a user at a desktop may read it.
  if (OnDesktop()) ShowDetachedErrorBox(text, caption);
}

SurfaceSetup WaylandPlatform::CreateSurface(SurfaceKind kind, NativeWindow) {
  State& s = *state_;
  // Previews are drawn into the windows of X11 programs only.
  if (kind != SurfaceKind::FullScreen || s.display == nullptr || s.picture) {
    return SurfaceSetup::Failed;
  }
  // A failure further down leaves the picture in place with live still false. ReleaseGl or the
  // destructor frees it, and until then another CreateSurface is refused.
  s.picture.reset(s.MakeToplevel(true, nullptr));
  const uint32_t start = MonotonicMs();
  while (!s.picture->configured) {
    if (TerminationRequested()) return SurfaceSetup::Failed;
    // Each round waits only for what is left: after 2500 ms, 7500 remain. The check below keeps
    // the subtraction from going below zero.
    const uint32_t waited = MonotonicMs() - start;
    if (waited >= static_cast<uint32_t>(kConfigureWaitMs)) {
      ReportFailure("the compositor did not show the saver's window",
                    "no configure for its xdg_toplevel in " +
                        std::to_string(kConfigureWaitMs / 1000) + " s");
      return SurfaceSetup::Failed;
    }
    // A compositor gone meanwhile ends the run as its going later does.
    if (!s.DispatchFor(static_cast<int>(kConfigureWaitMs - waited))) return SurfaceSetup::Failed;
  }
  if (s.picture->width <= 0 || s.picture->height <= 0) {
    ReportFailure("the compositor did not show the saver's window",
                  "it gave the window no size and has no output");
    return SurfaceSetup::Failed;
  }
  // The scale of the output it probably goes to, before the first frame;
  // the output it enters corrects that.
  if (Output* output = s.GuessPictureOutput()) {
    // live is still false, so a scale other than 1 is taken over without queuing a resize.
    s.PlacePicture(output);
    s.picture->output = nullptr;  // a guess, not news from the compositor
  }
  s.live = true;
  return SurfaceSetup::Created;
}

// In buffer pixels, as GL needs them, while pointer positions are in layout units: a picture of
// 1920x1080 at scale 2 answers 3840x2160. ApplyPictureSize uses the same rounding, so the EGL
// window and this answer agree.
SurfaceSize WaylandPlatform::Size() {
  const State& s = *state_;
  if (!s.picture) return SurfaceSize{0, 0};
  return SurfaceSize{Side(s.picture->width, s.scale), Side(s.picture->height, s.scale)};
}

// Each object is stored as soon as it exists, so a failure halfway can simply return; ReleaseGl
// and the destructor free what was made.
GlSetup WaylandPlatform::CreateGl() {
  State& s = *state_;
  if (!s.live) return GlSetup::Failed;
  const SurfaceSize size = Size();
  s.eglWindow = wl_egl_window_create(s.picture->surface, size.width, size.height);
  if (s.eglWindow == nullptr) {
    ReportFailure("wl_egl_window_create() failed:  Cannot draw on the saver's surface.",
                  "wayland-egl refused a window of " + std::to_string(size.width) + "x" +
                      std::to_string(size.height));
    return GlSetup::Failed;
  }
  s.eglSurface = eglCreateWindowSurface(s.egl, s.eglConfig,
                                        reinterpret_cast<EGLNativeWindowType>(s.eglWindow), nullptr);
  if (s.eglSurface == EGL_NO_SURFACE) {
    ReportFailure("eglCreateWindowSurface() failed:  Cannot draw on the saver's surface.",
                  EglErrorName());
    return GlSetup::Failed;
  }
  // The bound API is a setting of the calling thread that eglCreateContext reads; it is set again
  // here so that the context is a desktop OpenGL one whatever ran since Connect.
  eglBindAPI(EGL_OPENGL_API);
  s.eglContext = eglCreateContext(s.egl, s.eglConfig, EGL_NO_CONTEXT, nullptr);
  if (s.eglContext == EGL_NO_CONTEXT) {
    ReportFailure("eglCreateContext() failed:  Cannot create an OpenGL context.", EglErrorName());
    return GlSetup::Failed;
  }
  // Has to precede the swap interval below, which applies to the surface that is current.
  if (!eglMakeCurrent(s.egl, s.eglSurface, s.eglSurface, s.eglContext)) {
    ReportFailure("eglMakeCurrent() failed:  Cannot make the OpenGL context current.",
                  EglErrorName());
    return GlSetup::Failed;
  }
  // The saver paces itself: a swap never waits for the compositor, which
  // sends no frame callbacks to a surface it does not show.
  eglSwapInterval(s.egl, 0);
  return GlSetup::Ready;
}

void WaylandPlatform::ShowSurface() {
  // The first frame's buffer shows the picture; the covers follow once it
  // is known which output the compositor put it on.
  if (state_->live) wl_display_flush(state_->display);
}

void WaylandPlatform::Swap() {
  State& s = *state_;
  if (!s.live || s.broken || s.eglSurface == EGL_NO_SURFACE) return;
  // Attaches the finished buffer and commits the surface, and with it the pending scale, opaque
  // region and acknowledged configure.
  eglSwapBuffers(s.egl, s.eglSurface);
  // The first swap starts the time that MakeCovers allows for the compositor to name the picture's
  // output.
  if (!s.framesShown) {
    s.framesShown = true;
    s.firstFrameTick = MonotonicMs();
  }
}

GlFunctionLookup WaylandPlatform::GlFunctions() {
  return state_->eglContext != EGL_NO_CONTEXT ? &EglFunction : nullptr;
}

void WaylandPlatform::DestroySurface() {
  State& s = *state_;
  if (!s.live) return;
  // Cleared before anything is destroyed: from here on PollEvent discards what the input still
  // holds, and a second call returns at once.
  s.live = false;
  // Covers can go completely, as no EGL surface depends on them. DestroyToplevel would be wrong
  // for the picture, whose wl_surface is still under the GL context.
  for (auto& cover : s.covers) s.DestroyToplevel(cover.get());
  s.covers.clear();
  // Unmapped now; the wl_surface stays for the GL context until ReleaseGl.
  if (s.picture->toplevel != nullptr) xdg_toplevel_destroy(s.picture->toplevel);
  if (s.picture->xdgSurface != nullptr) xdg_surface_destroy(s.picture->xdgSurface);
  s.picture->toplevel = nullptr;
  s.picture->xdgSurface = nullptr;
  if (!s.broken) wl_display_flush(s.display);
}

void WaylandPlatform::ReleaseGl() {
  State& s = *state_;
  if (s.display == nullptr) return;
  // A current surface or context is only marked for deletion, so both are detached first and the
  // destroy calls take effect at once.
  if (s.eglSurface != EGL_NO_SURFACE || s.eglContext != EGL_NO_CONTEXT) {
    eglMakeCurrent(s.egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (s.eglSurface != EGL_NO_SURFACE) eglDestroySurface(s.egl, s.eglSurface);
  s.eglSurface = EGL_NO_SURFACE;
  if (s.eglWindow != nullptr) wl_egl_window_destroy(s.eglWindow);
  s.eglWindow = nullptr;
  if (s.eglContext != EGL_NO_CONTEXT) eglDestroyContext(s.egl, s.eglContext);
  s.eglContext = EGL_NO_CONTEXT;
  // While the surface is live just the GL side goes and the window stays. After DestroySurface or
  // a lost connection this frees the rest of the picture, now that no EGL surface uses it.
  if (!s.live && s.picture) {
    s.DestroyToplevel(s.picture.get());
    s.picture.reset();
  }
}

std::optional<Event> WaylandPlatform::PollEvent() {
  State& s = *state_;
  // Asked before anything else, so that a request to end is not held up by queued input or a
  // missing connection. The flag lets Quit out once; later polls go on as usual.
  if (TerminationRequested() && !s.terminationHandled) {
    s.terminationHandled = true;
    return Event{EventKind::Quit};
  }
  if (s.display == nullptr) return std::nullopt;
  // Events already queued are handed out one per call, and the socket is read only when none is
  // left, which keeps their order.
  if (std::optional<Event> event = s.input.Next()) return event;
  if (!s.DispatchFor(0) && s.live && !s.goneTold) {
    // The compositor went away: the surface with it.
    s.goneTold = true;
    s.live = false;
    return Event{EventKind::SurfaceGone};
  }
  // After the dispatch, since that may just have brought the enter event that tells where the
  // picture is.
  s.MakeCovers();
  if (!s.live) {
    // Nothing of a surface that is gone reaches the host.
    while (s.input.Next()) {
    }
    return std::nullopt;
  }
  return s.input.Next();
}

void WaylandPlatform::SleepMs(uint32_t ms) { SleepUnlessTerminated(ms); }

ScreenPoint WaylandPlatform::CursorPosition() { return state_->input.CursorPosition(); }

uint32_t WaylandPlatform::TickCount() { return MonotonicMs(); }

void WaylandPlatform::ShowCursor(bool shown) {
  State& s = *state_;
  // Remembered even when nothing can be sent now: PointerEnter reads it and hides the cursor at
  // the next entry.
  s.cursorShown = shown;
  if (!shown && s.display != nullptr && !s.broken) {
    s.HideCursor();
    wl_display_flush(s.display);
  }
}

}  // namespace vorlash
