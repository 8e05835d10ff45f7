// Any bytes as the command line: the parser never reads past the text, never
// overflows, and its answer keeps the rules the rest of the host relies on.
// The same bytes, split at zero bytes into an argument vector, also go
// through the Linux join, whose program path must never change the answer,
// and through the X hack options in front of it, with and without
// XSCREENSAVER_WINDOW.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "platform/linux/command_line.h"
#include "platform/linux/hack_options.h"
#include "tests/host/fake_platform.h"

namespace {

using vorlash::HackCommand;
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

bool IsTakenOut(const std::string& arg) {
  for (const char* option : {"fps", "mirrors", "no-mirrors"}) {
    if (arg == std::string("-") + option || arg == std::string("--") + option) return true;
  }
  return false;
}

// The hack options, then the Windows grammar with what they leave, as the
// program's start does.
void CheckHackCommand(const std::vector<std::string>& args, const char* environmentWindow) {
  const HackCommand command = vorlash::ParseHackCommand(args, environmentWindow);
  Require(command.action >= HackCommand::WindowsGrammar &&
          command.action <= HackCommand::BadUsage);
  Require(command.error.empty() == (command.action != HackCommand::BadUsage));
  Require(command.mirrorsOverride >= -1 && command.mirrorsOverride <= 1);
  if (command.hostOwnsInput || command.action == HackCommand::DrawIntoRoot) {
    Require(command.hostOwnsInput && (command.action == HackCommand::DrawIntoRoot ||
                                      command.action == HackCommand::DrawIntoWindow));
  }
  if (command.action == HackCommand::DrawIntoWindow) {
    // A window is never 0, and reads back the same in decimal.
    uint32_t again = 0;
    Require(command.window != 0);
    Require(vorlash::ParseWindowId(std::to_string(command.window), &again) &&
            again == command.window);
  }
  if (command.action != HackCommand::WindowsGrammar) return;

  // What is handed on is argv in order, less only the drawing options.
  size_t next = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (next < command.windowsArguments.size() && command.windowsArguments[next] == args[i]) {
      ++next;
    } else {
      Require(i > 0 && IsTakenOut(args[i]));
    }
  }
  Require(next == command.windowsArguments.size());

  std::vector<const char*> argv;
  for (const std::string& arg : command.windowsArguments) argv.push_back(arg.c_str());
  const std::string line =
      vorlash::JoinCommandLine(static_cast<int>(argv.size()), argv.data());
  const std::string decimal = vorlash::DecimalWindowNumbers(line);
  if (decimal != line) {
    // Only a hex number was written in decimal: the text before it stays.
    const size_t at = std::min(line.find("0x"), line.find("0X"));
    Require(at != std::string::npos && decimal.compare(0, at, line, 0, at) == 0);
  }
  CheckedParse(decimal);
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

  // The last piece also as XSCREENSAVER_WINDOW, with the others as argv.
  const std::string environmentWindow = pieces.back();
  pieces[0] = "/usr/bin/vorlash-saver";
  CheckHackCommand(pieces, nullptr);
  pieces.pop_back();
  CheckHackCommand(pieces, environmentWindow.c_str());
  return 0;
}
