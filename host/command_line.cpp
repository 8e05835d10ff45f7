#include "host/command_line.h"

#include <cstdint>

namespace vorlash {

namespace {

bool IsBlank(char c) { return c == ' '; }

bool IsAtoiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* SkipBlanksAndColons(const char* p) {
  while (*p == ' ' || *p == ':') ++p;
  return p;
}

}  // namespace

int32_t ReadWindowNumber(const char* p) {
  while (IsAtoiSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  // Unsigned, because signed overflow is undefined: "4294967295" wraps to -1, the same as "-1".
  uint32_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10u + static_cast<uint32_t>(*p - '0');
    ++p;
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

namespace {

// platform: asked for the foreground window of a bare `/c`; null asks none.
ParsedCommandLine Parse(const std::string& commandLine, Platform* platform) {
  ParsedCommandLine result{NoMode, kNoWindow};
  // c_str() ends in a zero, which stands for the end of the text below; an
  // embedded zero ends the text early, as it would for the system.
  const char* p = commandLine.c_str();

  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
  } else {
    while (*p != '\0' && !IsBlank(*p)) ++p;
  }
  if (*p != '\0') ++p;
  while (IsBlank(*p)) ++p;

  if (*p == '\0') {
    result.mode = Configure;
    return result;
  }

  if (*p == '-' || *p == '/') ++p;

  switch (*p) {
    case 'S':
    case 's':
      result.mode = FullScreen;
      break;
    case 'P':
    case 'p':
    case 'L':
    case 'l':
      result.mode = Preview;
      result.window = WindowFromNumber(ReadWindowNumber(SkipBlanksAndColons(p + 1)));
      break;
    case 'A':
    case 'a':
      result.mode = ChangePassword;
      result.window = WindowFromNumber(ReadWindowNumber(SkipBlanksAndColons(p + 1)));
      break;
    case 'C':
    case 'c': {
      result.mode = Configure;
      const char* rest = SkipBlanksAndColons(p + 1);
      if (*rest == '\0') {
        if (platform != nullptr) result.window = platform->ForegroundWindow();
      } else {
        result.window = WindowFromNumber(ReadWindowNumber(rest));
      }
      break;
    }
    default:
      break;
  }
  return result;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::string& commandLine, Platform& platform) {
  return Parse(commandLine, &platform);
}

RunMode ParseRunMode(const std::string& commandLine) { return Parse(commandLine, nullptr).mode; }

}  // namespace vorlash
