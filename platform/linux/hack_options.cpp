/*
 * Turns the program's arguments and the window id from the environment into one HackCommand, which
 * says where and how to draw or carries an error text. The first argument picks the path: none at
 * all, the Windows grammar, whose words are passed on in windowsArguments, or the X options, which
 * are read strictly. Both grammars share one classifier and one routine for the drawing options.
 * The parsers for numbers, window ids and geometry write their result only on success. Apart from
 * that, a hexadecimal window number in a command line can be rewritten as decimal, and the usage
 * and version texts are built here.
 */
#include "platform/linux/hack_options.h"

#include <algorithm>
#include <cstring>

#ifndef VORLASH_VERSION
// Takes effect only when the build does not define the version itself.
#define VORLASH_VERSION "1.0"
#endif

namespace vorlash {

namespace {

// The first three are verdicts of Classify and have no entry in kOptions; the others each stand
// for one name there.
enum class Option {
  NotAnOption, Unknown, EndOfOptions,
  Root, Window, WindowId, Geometry,
  Display, Visual, Install, NoInstall, Mono, Pair, Sync, Delay,
  Fps, NoFps, Mirrors, NoMirrors,
  Help, Version,
};

// The name is stored without dashes, because Classify strips them before it compares.
struct OptionName {
  const char* name;
  Option option;
};

// The options every XScreenSaver hack takes, and the saver's own.
constexpr OptionName kOptions[] = {
    {"root", Option::Root},         {"window", Option::Window},
    {"window-id", Option::WindowId}, {"geometry", Option::Geometry},
    {"display", Option::Display},   {"visual", Option::Visual},
    {"install", Option::Install},   {"noinstall", Option::NoInstall},
    {"mono", Option::Mono},         {"pair", Option::Pair},
    {"sync", Option::Sync},         {"delay", Option::Delay},
    {"fps", Option::Fps},           {"no-fps", Option::NoFps},
    {"mirrors", Option::Mirrors},   {"no-mirrors", Option::NoMirrors},
    {"help", Option::Help},         {"version", Option::Version},
};

// Decides how many arguments an option uses: `--delay 20000` takes two, `--fps` one. The strict
// grammar also refuses `=value` for an option not listed here.
bool TakesValue(Option option) {
  return option == Option::WindowId || option == Option::Geometry || option == Option::Display ||
         option == Option::Visual || option == Option::Delay;
}

// Options that change how it draws, not where: these may follow a Windows
// switch too.
bool IsDrawingOption(Option option) {
  switch (option) {
    case Option::Display:
    case Option::Visual:
    case Option::Install:
    case Option::NoInstall:
    case Option::Mono:
    case Option::Pair:
    case Option::Sync:
    case Option::Delay:
    case Option::Fps:
    case Option::NoFps:
    case Option::Mirrors:
    case Option::NoMirrors:
      return true;
    // --root, --window, --window-id, --geometry, --help and --version end up here, so after a
    // Windows switch they are passed on as plain words.
    default:
      return false;
  }
}

// `--name`, `-name`, either with `=value`, and only the names above in
// full: a single dash with any other word is a Windows switch (`-s`, `-p`,
// `-save`), so only "--" makes an option unknown.
Option Classify(const std::string& arg, std::string* name, std::string* value, bool* hasValue) {
  *hasValue = false;
  value->clear();
  // Tested before the dashes are stripped; otherwise it would be an option with an empty name and
  // count as unknown.
  if (arg == "--") return Option::EndOfOptions;
  size_t dashes = 0;
  if (arg.compare(0, 2, "--") == 0) {
    dashes = 2;
  } else if (arg.compare(0, 1, "-") == 0) {
    dashes = 1;
  } else {
    return Option::NotAnOption;
  }
  // `--delay=20000` gives the name `delay` and the value `20000`. `--delay=` gives an empty value
  // with *hasValue true, which is not the same as no value: the next argument is then not used for
  // it.
  const size_t equals = arg.find('=', dashes);
  *name = arg.substr(dashes, equals == std::string::npos ? std::string::npos : equals - dashes);
  *hasValue = equals != std::string::npos;
  *value = *hasValue ? arg.substr(equals + 1) : std::string();
  // Case counts: `--Root` matches nothing here and becomes Unknown.
  for (const OptionName& known : kOptions) {
    if (*name == known.name) return known.option;
  }
  *hasValue = false;
  value->clear();
  return dashes == 2 ? Option::Unknown : Option::NotAnOption;
}

// A whole number with an optional sign; beyond 64 bits it stays at the
// largest, which any use clamps anyway.
bool ParseInteger(const std::string& text, int64_t* number) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Empty text and a lone sign have no digit and fail here.
  if (i == text.size()) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const int digit = text[i] - '0';
    // The bound is tested before multiplying, so the product cannot overflow. Once value is
    // INT64_MAX it exceeds the bound for every further digit and stays there, while the loop still
    // refuses a character that is no digit. Its negative also fits in 64 bits.
    value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
  }
  *number = negative ? -value : value;
  return true;
}

// One option that changes how it draws, with its value; false (and nothing
// changed) when the value does not fit, with the reason in *error.
bool ApplyDrawingOption(Option option, const std::string& value, HackCommand* command,
                        std::string* error) {
  switch (option) {
    case Option::Delay: {
      int64_t delay = 0;
      if (!ParseInteger(value, &delay)) {
        *error = "not a delay in microseconds: '" + value + "'";
        return false;
      }
      // The pause itself is not kept, only the rate made from it: 20000 microseconds become 50
      // frames a second.
      command->targetFramesPerSecond = FramesPerSecondForDelay(delay);
      return true;
    }
    case Option::Display:
      command->display = value;
      return true;
    case Option::Sync:
      command->synchronous = true;
      return true;
    case Option::Fps:
      command->showFps = true;
      return true;
    case Option::NoFps:
      command->showFps = false;
      return true;
    case Option::Mirrors:
      // 1 and 0 are explicit choices; a value below zero means that none was made, which
      // ParseHackCommand tests for --root.
      command->mirrorsOverride = 1;
      return true;
    case Option::NoMirrors:
      command->mirrorsOverride = 0;
      return true;
    // An option that is not about drawing would be accepted here too, so callers sort those out
    // first, with IsDrawingOption or with their own cases.
    default:
      // --visual, --install, --noinstall, --mono, --pair: taken, as every
      // hack takes them, and without effect (see the usage).
      return true;
  }
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that IsHexDigit accepts; whatever is no digit or small letter is computed as
// a capital.
unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

// Reads `0x` and hex digits at `text`, no more than 32 bits; answers the
// number of characters read, 0 when there is no such number.
size_t ReadHexPrefix(const char* text, uint32_t* value) {
  // The tests run from left to right and stop at the terminating zero, so short text is not read
  // past its end. `0x` without a digit after it is no number.
  if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || !IsHexDigit(text[2])) return 0;
  uint64_t number = 0;
  size_t i = 2;
  while (IsHexDigit(text[i])) {
    number = number * 16 + HexValue(text[i]);
    // The number is below 2^32 before each step, so sixteen times it plus a digit fits in 64 bits.
    // Leading zeros do no harm: `0x000000000012` reads as 18.
    if (number > 0xFFFFFFFFull) return 0;
    ++i;
  }
  *value = static_cast<uint32_t>(number);
  // The prefix is counted too: `0x1A rest` answers 4, with 26 in *value.
  return i;
}

// A fixed list, so the locale has no say in what counts as a blank.
bool IsAtoiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Starts from a fresh command, so nothing from options read before the error is left in it.
HackCommand Bad(std::string message) {
  HackCommand command;
  command.action = HackCommand::BadUsage;
  command.error = std::move(message);
  return command;
}

// A variable that is set but empty counts as not set.
bool IsSet(const char* environmentWindow) {
  return environmentWindow != nullptr && environmentWindow[0] != '\0';
}

// Needs a pointer that is not null; both callers have asked IsSet first.
std::string EnvironmentError(const char* environmentWindow) {
  return std::string("XSCREENSAVER_WINDOW is not a window id: '") + environmentWindow + "'";
}

}  // namespace

bool ParseWindowId(const std::string& text, uint32_t* id) {
  uint32_t value = 0;
  // A bare `0x` is too short for this branch and fails below at its `x`.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    // The number must fill the whole text: in `0x12z` four of five characters are read, so it is
    // refused. A number over 32 bits answers 0 and fails the same way.
    if (ReadHexPrefix(text.c_str(), &value) != text.size()) return false;
  } else {
    if (text.empty()) return false;
    // Checked at every digit, so no length of digits can wrap the number.
    uint64_t number = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + static_cast<uint64_t>(c - '0');
      if (number > 0xFFFFFFFFull) return false;
    }
    value = static_cast<uint32_t>(number);
  }
  // Zero is None in X and names no window, so it is refused in either notation.
  if (value == 0) return false;
  *id = value;
  return true;
}

int32_t FramesPerSecondForDelay(int64_t delayMicroseconds) {
  constexpr int64_t kFastest = 1000;  // a pause of one millisecond
  if (delayMicroseconds <= 0) return kFastest;
  // Half the delay is added to round to the nearest rate: 400000 gives 1200000 / 400000 = 3, where
  // plain division would give 2. Only half is added, so even INT64_MAX from ParseInteger does not
  // overflow.
  const int64_t rate = (1000000 + delayMicroseconds / 2) / delayMicroseconds;
  // A pause of 5000000 gives 3500000 / 5000000 = 0 and is raised to 1; a pause of 100 gives 10000
  // and is lowered to 1000.
  return static_cast<int32_t>(std::clamp<int64_t>(rate, 1, kFastest));
}

bool ParseGeometry(const std::string& text, WindowGeometry* geometry) {
  // Larger than any screen; the platform keeps windows to what GL can draw.
  constexpr int kLargest = 1000000;
  // Filled aside and copied at the end, so a refused text leaves *geometry as it was.
  WindowGeometry parsed;
  size_t i = 0;
  // Reads digits from i on and leaves i behind them; false without a digit or above kLargest.
  // Testing the limit at each digit keeps n small however long the text is.
  auto number = [&](int* value) {
    const size_t first = i;
    int64_t n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      n = n * 10 + (text[i++] - '0');
      if (n > kLargest) return false;
    }
    *value = static_cast<int>(n);
    return i > first;
  };
  // X geometry strings may begin with an equals sign, which means nothing.
  if (i < text.size() && text[i] == '=') ++i;
  // Without a digit here the size is left out, and the rest must be a position such as `+10-20`.
  if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (!number(&parsed.width) || i >= text.size() || (text[i] != 'x' && text[i] != 'X')) {
      return false;
    }
    ++i;
    if (!number(&parsed.height) || parsed.width == 0 || parsed.height == 0) return false;
    parsed.hasSize = true;
  }
  if (i < text.size()) {
    if (text[i] != '+' && text[i] != '-') return false;
    // The sign does not negate the offset but names the edge it counts from: `600x480-10+20` gives
    // x = 10 with xFromRight set, and y = 20 from the top.
    parsed.xFromRight = text[i++] == '-';
    // A position needs both offsets, so `600x480+10` fails here.
    if (!number(&parsed.x) || i >= text.size() || (text[i] != '+' && text[i] != '-')) return false;
    parsed.yFromBottom = text[i++] == '-';
    if (!number(&parsed.y) || i != text.size()) return false;
    parsed.hasPosition = true;
  }
  // Empty text or a lone `=` gets this far with neither part.
  if (!parsed.hasSize && !parsed.hasPosition) return false;
  *geometry = parsed;
  return true;
}

// The vector holds the program's name first, as main receives it; environmentWindow may be null.
// Errors come back as a command with the action BadUsage and a message.
HackCommand ParseHackCommand(const std::vector<std::string>& argv, const char* environmentWindow) {
  std::string name, value;
  bool hasValue = false;
  // Only this argument chooses the grammar: `-s --fps` is a Windows command, while `--fps -s` is
  // an error, because the strict grammar does not know `-s`.
  const Option first =
      argv.size() < 2 ? Option::NotAnOption : Classify(argv[1], &name, &value, &hasValue);

  // Nothing at all (a lone "--" included) is the Windows grammar's dialog,
  // or the environment window, which is what xsecurelock and the settings
  // preview of XScreenSaver hand over.
  if (argv.size() < 2 || (first == Option::EndOfOptions && argv.size() == 2)) {
    HackCommand command;
    if (IsSet(environmentWindow)) {
      if (!ParseWindowId(environmentWindow, &command.window)) {
        return Bad(EnvironmentError(environmentWindow));
      }
      // Neither hostOwnsInput nor mirrorsOverride is set here, unlike for the same window reached
      // through --root.
      command.action = HackCommand::DrawIntoWindow;
      return command;
    }
    if (!argv.empty()) command.windowsArguments.push_back(argv[0]);
    return command;
  }

  // A Windows switch first keeps the Windows grammar; only the options that
  // change how it draws are taken out of it, and only when they are
  // written as they should be. "--" ends them: what follows is left as it
  // is.
  if (first == Option::NotAnOption) {
    HackCommand command;
    command.windowsArguments = {argv[0], argv[1]};
    bool ended = false;
    for (size_t i = 2; i < argv.size(); ++i) {
      const Option option = ended ? Option::NotAnOption : Classify(argv[i], &name, &value, &hasValue);
      if (option == Option::EndOfOptions) {
        ended = true;
        // This `--` is dropped, but a second one is passed on, because Classify is no longer
        // asked.
        continue;
      }
      bool taken = false;
      // True for `--delay=20000` and for `--fps`. `--fps=1` fits neither this branch nor the next
      // and stays among the Windows arguments.
      if (IsDrawingOption(option) && hasValue == TakesValue(option)) {
        HackCommand tried = command;
        // The reason is dropped: in this grammar a value that does not fit is no error, and the
        // word is passed on instead.
        std::string unused;
        taken = ApplyDrawingOption(option, value, &tried, &unused);
        if (taken) command = std::move(tried);
      } else if (IsDrawingOption(option) && TakesValue(option) && i + 1 < argv.size()) {
        // The next argument is skipped only when it fits as the value. `/s --delay 20000` uses
        // both words, `/s --delay abc` passes both on. --display and --visual accept any word,
        // even one that looks like an option.
        HackCommand tried = command;
        std::string unused;
        taken = ApplyDrawingOption(option, argv[i + 1], &tried, &unused);
        if (taken) {
          command = std::move(tried);
          ++i;
        }
      }
      if (!taken) command.windowsArguments.push_back(argv[i]);
    }
    return command;
  }

  // From here on the first word that does not fit ends the parse with an error. --help and
  // --version are only noted in the loop, so `--help --bogus` is still an error.
  HackCommand command;
  enum class Place { None, Root, Window } place = Place::None;
  bool windowId = false, help = false, version = false;
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    const Option option = Classify(arg, &name, &value, &hasValue);
    if (option == Option::EndOfOptions) {
      // The saver takes no operands.
      if (i + 1 < argv.size()) return Bad("unexpected argument '" + argv[i + 1] + "'");
      break;
    }
    if (option == Option::NotAnOption) {
      // A lone `-` names no option and is reported as an argument instead.
      if (arg.size() > 1 && arg[0] == '-') return Bad("unknown option '" + arg + "'");
      return Bad("unexpected argument '" + arg + "'");
    }
    if (option == Option::Unknown) return Bad("unknown option '" + arg + "'");
    if (hasValue && !TakesValue(option)) return Bad("option '" + arg + "' takes no value");
    if (TakesValue(option) && !hasValue) {
      if (i + 1 >= argv.size()) {
        return Bad("option '" + arg + "' needs " +
                   (option == Option::WindowId ? "a window id" : "a value"));
      }
      // Whatever follows is the value, dashes or not: `--delay -5` has to reach ParseInteger, and
      // `--display --sync` makes `--sync` the display's name.
      value = argv[++i];
    }
    switch (option) {
      case Option::Root:
        place = Place::Root;
        break;
      case Option::Window:
        place = Place::Window;
        break;
      case Option::WindowId:
        if (!ParseWindowId(value, &command.window)) {
          return Bad("not a window id: '" + value + "' (give 0x... or a decimal number)");
        }
        windowId = true;
        break;
      case Option::Geometry:
        if (!ParseGeometry(value, &command.geometry)) {
          return Bad("not a geometry: '" + value + "' (give WxH or WxH+X+Y)");
        }
        break;
      case Option::Help:
        help = true;
        break;
      case Option::Version:
        version = true;
        break;
      default: {
        std::string error;
        if (!ApplyDrawingOption(option, value, &command, &error)) return Bad(error);
        break;
      }
    }
  }

  // Stands before the choice of a place to draw, since neither needs one. With both given, help
  // wins.
  if (help || version) {
    command.action = help ? HackCommand::ShowHelp : HackCommand::ShowVersion;
    return command;
  }
  // XScreenSaver runs the command of its panel: the box there rules, and
  // it passes --no-mirrors only when unticked. The stored setting, which
  // the saver's own dialog writes, would otherwise make the picture
  // disagree with the panel.
  const bool root = place == Place::Root;
  // Only an undecided value is changed, so --mirrors and --no-mirrors keep their effect. It comes
  // before the returns below because --root also counts together with a window id or the
  // environment's window.
  if (root && command.mirrorsOverride < 0) command.mirrorsOverride = 1;
  // XScreenSaver's settings preview passes both (its panel's command has
  // --root); the window id wins, and the host owns input as with --root.
  if (windowId) {
    command.action = HackCommand::DrawIntoWindow;
    command.hostOwnsInput = root;
    return command;
  }
  // As for XScreenSaver's hacks, the last of --root and --window counts.
  if (place == Place::Window) {
    // The environment's window is not looked at here, so even a malformed value in it does not
    // matter.
    command.action = HackCommand::DrawIntoOwnWindow;
    return command;
  }
  // Reached with --root or with no place named. A malformed id is an error even with --root; it
  // does not fall back to the root window.
  if (IsSet(environmentWindow)) {
    if (!ParseWindowId(environmentWindow, &command.window)) {
      return Bad(EnvironmentError(environmentWindow));
    }
    command.action = HackCommand::DrawIntoWindow;
    command.hostOwnsInput = root;
    return command;
  }
  if (root) {
    command.action = HackCommand::DrawIntoRoot;
    command.hostOwnsInput = true;
    return command;
  }
  // Options such as --fps or --geometry alone end here, as they name no place to draw into.
  return Bad(
      "nothing to draw into: give --root, --window, --window-id ID or /s, or set "
      "XSCREENSAVER_WINDOW");
}

// Rewrites a hexadecimal window number after a switch letter as decimal: `saver /p:0x1A` becomes
// `saver /p:26`. A command line without such a number comes back unchanged.
std::string DecimalWindowNumbers(const std::string& commandLine) {
  // The same steps as the host's parser up to its window number.
  const char* const begin = commandLine.c_str();
  const char* p = begin;
  // A quoted program name may hold blanks and ends at the closing quote; an unquoted one ends at
  // the first blank.
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
  } else {
    while (*p != '\0' && *p != ' ') ++p;
  }
  // Steps over that quote or blank, but not over the terminating zero, which would lead out of the
  // string.
  if (*p != '\0') ++p;
  while (*p == ' ') ++p;
  // The dash or slash may be missing: `p 0x1A` is read as well.
  if (*p == '-' || *p == '/') ++p;
  // The end of the text needs its own test, because strchr finds the terminating zero too and p
  // would then move past it.
  if (*p == '\0' || std::strchr("PpLlCcAa", *p) == nullptr) return commandLine;
  ++p;
  while (*p == ' ' || *p == ':') ++p;
  while (IsAtoiSpace(*p)) ++p;

  uint32_t number = 0;
  const size_t length = ReadHexPrefix(p, &number);
  // Decimal numbers stop here, as do hexadecimal ones over 32 bits, and stay as written.
  if (length == 0) return commandLine;
  const size_t at = static_cast<size_t>(p - begin);
  // In `saver /p:0x1A` the number starts at 9 and is 4 characters long; the text on both sides of
  // it is kept.
  return commandLine.substr(0, at) + std::to_string(number) + commandLine.substr(at + length);
}

// Nothing ties this text to kOptions or to the rules of ParseHackCommand, so a change to either
// must be repeated here by hand.
std::string HackUsage(const std::string& programName) {
  const std::string& n = programName;
  // As many blanks as the name has characters, so that continued lines start under the first
  // option.
  const std::string pad(n.size(), ' ');
  return "Usage: " + n + " [--root | --window [--geometry WxH[+X+Y]] | --window-id ID]\n"
         "       " + pad + " [--delay USEC] [--fps | --no-fps] [--mirrors | --no-mirrors]\n"
         "       " + pad + " [--display D] [--sync] [--visual V] [--install] [--mono] [--pair]\n"
         "       " + n + " --help | --version\n"
         "       " + n + " /s | /p N | /c [N] | /a N\n"
         "\n"
         "X screen-saver options (each also with one dash, as -root; names in full):\n"
         "  --root          draw into $XSCREENSAVER_WINDOW when it is set, else into the\n"
         "                  root window; the host owns input, so none closes it; it runs\n"
         "                  until the window goes away or a signal ends it; it mirrors\n"
         "                  unless --no-mirrors, as the box of XScreenSaver's panel says\n"
         "  --window        draw in an ordinary window of its own (600x480); q, Q,\n"
         "                  Esc, Ctrl+C or the window manager's close end it\n"
         "  --geometry G    that window's size and place: WxH, WxH+X+Y or +X+Y\n"
         "  --window-id ID  draw into window ID (hex 0x... or decimal) as a preview does;\n"
         "                  it wins over --root and --window\n"
         "  --delay USEC    the pause between frames in microseconds, which sets the\n"
         "                  rate the pacing aims at: a million over USEC frames a second,\n"
         "                  from 1 to 1000 (0: as fast as it goes); without it, 30\n"
         "  --fps           show the frame rate in a corner; --no-fps: do not\n"
         "  --mirrors       use mirrors for this run, whatever \"UseMirrors\" says\n"
         "  --no-mirrors    no mirrors for this run; the stored setting is kept\n"
         "  --display D     the X display to use instead of $DISPLAY\n"
         "  --sync          make every X request wait for its answer (for debugging)\n"
         "  --visual V, --install, --noinstall, --mono, --pair\n"
         "                  taken as every hack takes them, but without effect: the saver\n"
         "                  picks its own OpenGL visual and colormap, draws in colour and\n"
         "                  opens one window\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "  --              the end of the options\n"
         "With no argument and XSCREENSAVER_WINDOW set, it draws into that window, with\n"
         "the stored \"UseMirrors\".\n"
         "\n"
         "Windows screen-saver switches (also -s, s or /S; a number may follow after\n"
         "blanks or colons, as /p:1234). Whatever comes first and is not one of the\n"
         "options above written out in full is a switch, read by its first letter:\n"
         "-s is full screen, -sync is not.\n"
         "  /s              full screen until a key, a mouse button or a mouse move\n"
         "  /p N            preview in window N (decimal, or hex 0x...)\n"
         "  /c [N]          the configuration dialog, transient for window N\n"
         "  /a N            change the password (ends at once on Linux)\n"
         "  no argument     the configuration dialog\n"
         "The options that do not say where to draw (--fps, --delay USEC, --mirrors,\n"
         "--display D, ...) may follow a switch.\n"
         "\n"
         "Settings: $XDG_CONFIG_HOME/vorlash-saver/settings.reg\n"
         "Exit status: 0 at a normal end; 1 for a bad option or when it cannot draw.\n"
         "SIGTERM, SIGHUP and SIGINT end it by that signal once it has cleaned up.\n";
}

// The macro is joined to a std::string, so a build that defines it must include the quotes.
std::string HackVersion() { return std::string("vorlash-saver ") + VORLASH_VERSION + "\n"; }

}  // namespace vorlash
