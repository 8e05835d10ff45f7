// Any bytes as the command line: the parser never reads past the text, never
// overflows, and its answer keeps the rules the rest of the host relies on.
// The same bytes, split at zero bytes into an argument vector, also go
// through the Linux join, whose program path must never change the answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "platform/x11/command_line.h"
#include "tests/host/fake_platform.h"

namespace {

using vorlash::ParsedCommandLine;
using vorlash::testing::FakePlatform;

size_t ForegroundQueries(const FakePlatform& platform) {
  size_t count = 0;
  for (const std::string& call : platform.log) count += call == "ForegroundWindow";
  return count;
}

void Require(bool condition) {
  if (!condition) std::abort();
}

ParsedCommandLine CheckedParse(const std::string& text) {
  FakePlatform platform;
  platform.log.clear();
  const ParsedCommandLine parsed = vorlash::ParseCommandLine(text, platform);
  const size_t asked = ForegroundQueries(platform);

  Require(parsed.mode >= vorlash::NoMode && parsed.mode <= vorlash::FullScreen);
  // Full screen never has a window; an unknown switch selects nothing at all.
  if (parsed.mode == vorlash::FullScreen || parsed.mode == vorlash::NoMode) {
    Require(parsed.window == vorlash::kNoWindow);
  }
  // Only a bare /c asks for the foreground window, and at most once.
  Require(asked <= 1);
  if (asked == 1) {
    Require(parsed.mode == vorlash::Configure && parsed.window == platform.foreground);
  }
  // Numbers are 32-bit handles, sign-extended as the system does.
  const intptr_t signedWindow = static_cast<intptr_t>(parsed.window);
  Require(signedWindow >= INT32_MIN && signedWindow <= INT32_MAX);
  return parsed;
}

bool Same(const ParsedCommandLine& a, const ParsedCommandLine& b) {
  return a.mode == b.mode && a.window == b.window;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // A zero byte ends the command line, as it does for the system.
  const ParsedCommandLine whole = CheckedParse(text);
  Require(Same(whole, CheckedParse(text.substr(0, text.find('\0')))));

  // The bytes as argv: pieces between zero bytes.
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& piece : pieces) argv.push_back(piece.c_str());
  const ParsedCommandLine joined = CheckedParse(
      vorlash::JoinCommandLine(static_cast<int>(argv.size()), argv.data()));

  // Whatever the program path holds (blanks, quotes, switches), the answer
  // comes from the arguments alone.
  argv[0] = "/usr/bin/vorlash-saver";
  const ParsedCommandLine plain = CheckedParse(
      vorlash::JoinCommandLine(static_cast<int>(argv.size()), argv.data()));
  Require(Same(joined, plain));
  return 0;
}
