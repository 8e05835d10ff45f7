#include "platform/linux/hack_options.h"

#include <cstring>

#ifndef VORLASH_VERSION
#define VORLASH_VERSION "1.0"
#endif

namespace vorlash {

namespace {

enum class Option { NotAnOption, Unknown, Root, WindowId, Fps, Mirrors, NoMirrors, Help, Version };

struct OptionName {
  const char* name;
  Option option;
};

constexpr OptionName kOptions[] = {
    {"root", Option::Root},       {"window-id", Option::WindowId},
    {"fps", Option::Fps},         {"mirrors", Option::Mirrors},
    {"no-mirrors", Option::NoMirrors}, {"help", Option::Help},
    {"version", Option::Version},
};

// `--name`, `-name`, either with `=value`. A single dash with an unknown
// name is a Windows switch (`-s`, `-p`), so only "--" makes an option
// unknown.
Option Classify(const std::string& arg, std::string* name, std::string* value, bool* hasValue) {
  size_t dashes = 0;
  if (arg.compare(0, 2, "--") == 0) {
    dashes = 2;
  } else if (arg.compare(0, 1, "-") == 0) {
    dashes = 1;
  } else {
    return Option::NotAnOption;
  }
  const size_t equals = arg.find('=', dashes);
  *name = arg.substr(dashes, equals == std::string::npos ? std::string::npos : equals - dashes);
  *hasValue = equals != std::string::npos;
  *value = *hasValue ? arg.substr(equals + 1) : std::string();
  for (const OptionName& known : kOptions) {
    if (*name == known.name) return known.option;
  }
  return dashes == 2 ? Option::Unknown : Option::NotAnOption;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

// Reads `0x` and hex digits at `text`, no more than 32 bits; answers the
// number of characters read, 0 when there is no such number.
size_t ReadHexPrefix(const char* text, uint32_t* value) {
  if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || !IsHexDigit(text[2])) return 0;
  uint64_t number = 0;
  size_t i = 2;
  while (IsHexDigit(text[i])) {
    number = number * 16 + HexValue(text[i]);
    if (number > 0xFFFFFFFFull) return 0;
    ++i;
  }
  *value = static_cast<uint32_t>(number);
  return i;
}

bool IsAtoiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

HackCommand Bad(std::string message) {
  HackCommand command;
  command.action = HackCommand::BadUsage;
  command.error = std::move(message);
  return command;
}

bool IsSet(const char* environmentWindow) {
  return environmentWindow != nullptr && environmentWindow[0] != '\0';
}

std::string EnvironmentError(const char* environmentWindow) {
  return std::string("XSCREENSAVER_WINDOW is not a window id: '") + environmentWindow + "'";
}

}  // namespace

bool ParseWindowId(const std::string& text, uint32_t* id) {
  uint32_t value = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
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
  if (value == 0) return false;
  *id = value;
  return true;
}

HackCommand ParseHackCommand(const std::vector<std::string>& argv, const char* environmentWindow) {
  std::string name, value;
  bool hasValue = false;

  // A Windows switch first (or nothing at all) keeps the Windows grammar;
  // only the options that change how it draws are taken out of it.
  if (argv.size() < 2 ||
      Classify(argv[1], &name, &value, &hasValue) == Option::NotAnOption) {
    HackCommand command;
    if (argv.size() < 2 && IsSet(environmentWindow)) {
      // What xsecurelock and the settings preview of XScreenSaver do.
      if (!ParseWindowId(environmentWindow, &command.window)) {
        return Bad(EnvironmentError(environmentWindow));
      }
      command.action = HackCommand::DrawIntoWindow;
      return command;
    }
    for (size_t i = 0; i < argv.size(); ++i) {
      const Option option = i == 0 ? Option::NotAnOption : Classify(argv[i], &name, &value, &hasValue);
      if (option == Option::Fps && !hasValue) {
        command.showFps = true;
      } else if (option == Option::Mirrors && !hasValue) {
        command.mirrorsOverride = 1;
      } else if (option == Option::NoMirrors && !hasValue) {
        command.mirrorsOverride = 0;
      } else {
        command.windowsArguments.push_back(argv[i]);
      }
    }
    return command;
  }

  HackCommand command;
  bool root = false, windowId = false, help = false, version = false;
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    const Option option = Classify(arg, &name, &value, &hasValue);
    if (hasValue && option != Option::WindowId && option != Option::Unknown &&
        option != Option::NotAnOption) {
      return Bad("option '" + arg + "' takes no value");
    }
    switch (option) {
      case Option::NotAnOption:
        return Bad("unexpected argument '" + arg + "'");
      case Option::Unknown:
        return Bad("unknown option '" + arg + "'");
      case Option::Root:
        root = true;
        break;
      case Option::WindowId: {
        if (!hasValue) {
          if (i + 1 >= argv.size()) return Bad("option '" + arg + "' needs a window id");
          value = argv[++i];
        }
        if (!ParseWindowId(value, &command.window)) {
          return Bad("not a window id: '" + value + "' (give 0x... or a decimal number)");
        }
        windowId = true;
        break;
      }
      case Option::Fps:
        command.showFps = true;
        break;
      case Option::Mirrors:
        command.mirrorsOverride = 1;
        break;
      case Option::NoMirrors:
        command.mirrorsOverride = 0;
        break;
      case Option::Help:
        help = true;
        break;
      case Option::Version:
        version = true;
        break;
    }
  }

  if (help || version) {
    command.action = help ? HackCommand::ShowHelp : HackCommand::ShowVersion;
    return command;
  }
  // XScreenSaver's settings preview passes both (its panel's command has
  // --root); the window id wins, and the host owns input as with --root.
  if (windowId) {
    command.action = HackCommand::DrawIntoWindow;
    command.hostOwnsInput = root;
    return command;
  }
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
  return Bad("nothing to draw into: give --root, --window-id ID or /s, or set XSCREENSAVER_WINDOW");
}

std::string DecimalWindowNumbers(const std::string& commandLine) {
  // The same steps as the host's parser up to its window number.
  const char* const begin = commandLine.c_str();
  const char* p = begin;
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
  } else {
    while (*p != '\0' && *p != ' ') ++p;
  }
  if (*p != '\0') ++p;
  while (*p == ' ') ++p;
  if (*p == '-' || *p == '/') ++p;
  if (*p == '\0' || std::strchr("PpLlCcAa", *p) == nullptr) return commandLine;
  ++p;
  while (*p == ' ' || *p == ':') ++p;
  while (IsAtoiSpace(*p)) ++p;

  uint32_t number = 0;
  const size_t length = ReadHexPrefix(p, &number);
  if (length == 0) return commandLine;
  const size_t at = static_cast<size_t>(p - begin);
  return commandLine.substr(0, at) + std::to_string(number) + commandLine.substr(at + length);
}

std::string HackUsage(const std::string& programName) {
  const std::string& n = programName;
  return "Usage: " + n + " [--root | --window-id ID] [--fps] [--mirrors | --no-mirrors]\n"
         "       " + n + " --help | --version\n"
         "       " + n + " /s | /p N | /c [N] | /a N\n"
         "\n"
         "X screen-saver options (each also with one dash, as -root):\n"
         "  --root          draw into $XSCREENSAVER_WINDOW when it is set, else into the\n"
         "                  root window; the host owns input, so none closes it; it runs\n"
         "                  until the window goes away or SIGTERM\n"
         "  --window-id ID  draw into window ID (hex 0x... or decimal) as a preview does\n"
         "  --fps           show the frame rate in a corner\n"
         "  --mirrors       use mirrors for this run, whatever \"UseMirrors\" says\n"
         "  --no-mirrors    no mirrors for this run; the stored setting is kept\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "With no argument and XSCREENSAVER_WINDOW set, it draws into that window.\n"
         "\n"
         "Windows screen-saver switches (also -s, s or /S; a number may follow after\n"
         "blanks or colons, as /p:1234):\n"
         "  /s              full screen until a key, a mouse button or a mouse move\n"
         "  /p N            preview in window N (decimal, or hex 0x...)\n"
         "  /c [N]          the configuration dialog, transient for window N\n"
         "  /a N            change the password (ends at once on Linux)\n"
         "  no argument     the configuration dialog\n"
         "--fps, --mirrors and --no-mirrors may follow a switch.\n"
         "\n"
         "Settings: $XDG_CONFIG_HOME/vorlash-saver/settings.reg\n"
         "Exit status: 0 at a normal end; 1 for a bad option or when it cannot draw.\n";
}

std::string HackVersion() { return std::string("vorlash-saver ") + VORLASH_VERSION + "\n"; }

}  // namespace vorlash
