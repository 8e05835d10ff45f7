#pragma once

#include <string>

#include "host/run_mode.h"
#include "platform/platform.h"

namespace vorlash {

struct ParsedCommandLine {
  RunMode mode;
  NativeWindow window;
};

// The whole command line, program path first. `/c` without a number asks
// the platform for the foreground window at this moment.
ParsedCommandLine ParseCommandLine(const std::string& commandLine, Platform& platform);

// The mode alone, by the same grammar, asking the platform nothing: `/c`
// without a number is Configure with no window looked up.
RunMode ParseRunMode(const std::string& commandLine);

// The standard atoi reading, wrapping to 32 bits instead of overflowing.
int32_t ReadWindowNumber(const char* text);

// A window number as the platform's handle (sign-extended, as Windows does).
inline NativeWindow WindowFromNumber(int32_t number) {
  return static_cast<NativeWindow>(static_cast<intptr_t>(number));
}

}  // namespace vorlash
