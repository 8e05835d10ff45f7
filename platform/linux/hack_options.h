// The command line of an X screen-saver hack (`--root`, `--window-id ID`,
// `--window`, `--delay N`, `--fps`, ...) beside the Windows switches (`/s`,
// `/p N`, `/c`, `/a`). Pure text handling: no X, no GL, so it is tested as
// a table.
//
// Which grammar: an argument is a hack option only when it is one of the
// hack option names written out in full, after one dash or two (`-sync`,
// `--sync`, `-delay=100`). Anything else first on the line is a Windows
// switch, read by its first letter: `-s` is full screen, `-sync` never is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlash {

// `--geometry WxH[+X+Y]` as X programs take it; an offset written with
// "-" counts from the right or the bottom edge of the screen.
struct WindowGeometry {
  bool hasSize = false;
  int width = 0, height = 0;
  bool hasPosition = false;
  int x = 0, y = 0;
  bool xFromRight = false, yFromBottom = false;
};

struct HackCommand {
  enum Action {
    // Hand `windowsArguments` to the Windows grammar, as before.
    WindowsGrammar,
    // Draw into the root window of the default screen (`--root` without
    // XSCREENSAVER_WINDOW); the host owns input.
    DrawIntoRoot,
    // Draw into `window` (`--root` with XSCREENSAVER_WINDOW, `--window-id`,
    // or no option with XSCREENSAVER_WINDOW set).
    DrawIntoWindow,
    // `--window`: an ordinary top-level window of its own, of `geometry`,
    // which the window manager's close and the quit keys end.
    DrawIntoOwnWindow,
    ShowHelp,     // usage on standard output, exit 0
    ShowVersion,  // version on standard output, exit 0
    BadUsage,     // `error` and the usage on standard error, exit 1
  };

  Action action = WindowsGrammar;
  // For DrawIntoWindow: the X window id.
  uint32_t window = 0;
  // `--root` (with or without XSCREENSAVER_WINDOW): the host owns the
  // window and its input; `--window-id` and the bare environment window
  // are drawn into as a preview is.
  bool hostOwnsInput = false;
  bool showFps = false;
  // -1: as stored; 0 or 1: "UseMirrors" for this run only. With `--root`
  // (the command XScreenSaver's panel and daemon run) it is never -1: the
  // panel's box rules, so the picture is what the panel shows.
  int mirrorsOverride = -1;
  // `--delay N` (microseconds between frames) as the rate the pacing aims
  // at; 0 when not given, which keeps the renderer's own target.
  int32_t targetFramesPerSecond = 0;
  // `--display D`; empty: $DISPLAY.
  std::string display;
  // `--sync`: every X request waits for its answer.
  bool synchronous = false;
  // For DrawIntoOwnWindow.
  WindowGeometry geometry;
  // For WindowsGrammar: argv without the hack options taken out of it
  // (`--fps`, `--delay N`, ...), program path first.
  std::vector<std::string> windowsArguments;
  // For BadUsage: one line, without the program name or a newline.
  std::string error;
};

// argv as the process got it; `environmentWindow` is the value of
// XSCREENSAVER_WINDOW, or null when it is not set.
HackCommand ParseHackCommand(const std::vector<std::string>& argv, const char* environmentWindow);

// The rate `--delay` asks for: a million over the delay, rounded, within 1
// to 1000 frames a second (0 or less: as fast as the pacing goes).
int32_t FramesPerSecondForDelay(int64_t delayMicroseconds);

// "WxH", "WxH+X+Y", "+X-Y", with an optional leading "="; false for
// anything else, and for sizes of 0.
bool ParseGeometry(const std::string& text, WindowGeometry* geometry);

// The Windows grammar reads window numbers as atoi does, so `/p 0x1a00007`,
// the way X tools print ids, would be no window. On X the number after
// /p, /l, /c or /a may be hex: this rewrites it in decimal, and leaves
// every other text exactly as it was.
std::string DecimalWindowNumbers(const std::string& commandLine);

// A window id as X tools print it, hex `0x...` or decimal; false for
// anything else, for 0 and for values beyond 32 bits.
bool ParseWindowId(const std::string& text, uint32_t* id);

// The usage text of both grammars, ending in a newline.
std::string HackUsage(const std::string& programName);

// "vorlash-saver 1.0" and a newline.
std::string HackVersion();

}  // namespace vorlash
