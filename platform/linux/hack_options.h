// The command line of an X screen-saver hack (`--root`, `--window-id ID`,
// `--fps`, ...) beside the Windows switches (`/s`, `/p N`, `/c`, `/a`).
// Pure text handling: no X, no GL, so it is tested as a table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlash {

struct HackCommand {
  enum Action {
    // Hand `windowsCommandLine` to the Windows grammar, as before.
    WindowsGrammar,
    // Draw into the root window of the default screen (`--root` without
    // XSCREENSAVER_WINDOW); the host owns input.
    DrawIntoRoot,
    // Draw into `window` (`--root` with XSCREENSAVER_WINDOW, `--window-id`,
    // or no option with XSCREENSAVER_WINDOW set).
    DrawIntoWindow,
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
  // -1: as stored; 0 or 1: "UseMirrors" for this run only.
  int mirrorsOverride = -1;
  // For WindowsGrammar: argv without the hack options taken out of it
  // (`--fps`, `--mirrors`, `--no-mirrors`), program path first.
  std::vector<std::string> windowsArguments;
  // For BadUsage: one line, without the program name or a newline.
  std::string error;
};

// argv as the process got it; `environmentWindow` is the value of
// XSCREENSAVER_WINDOW, or null when it is not set.
HackCommand ParseHackCommand(const std::vector<std::string>& argv, const char* environmentWindow);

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
