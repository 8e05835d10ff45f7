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
#include <set>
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

// How an option that a Windows switch may carry is written, with one dash
// or two: 0, it is none; 1, a whole option (a flag, or "name=value"); 2, a
// name whose value is the next argument.
int DrawingOption(const std::string& arg) {
  const char* const flags[] = {"fps", "no-fps", "mirrors", "no-mirrors", "sync",
                               "install", "noinstall", "mono", "pair"};
  const char* const valued[] = {"delay", "display", "visual"};
  const size_t dashes = arg.compare(0, 2, "--") == 0 ? 2 : arg.compare(0, 1, "-") == 0 ? 1 : 0;
  if (dashes == 0) return 0;
  const size_t equals = arg.find('=');
  const std::string name =
      arg.substr(dashes, equals == std::string::npos ? std::string::npos : equals - dashes);
  for (const char* flag : flags) {
    if (equals == std::string::npos && name == flag) return 1;
  }
  for (const char* option : valued) {
    if (name == option) return equals == std::string::npos ? 2 : 1;
  }
  return 0;
}

// The hack options, then the Windows grammar with what they leave, as the
// program's start does.
void CheckHackCommand(const std::vector<std::string>& args, const char* environmentWindow) {
  const HackCommand command = vorlash::ParseHackCommand(args, environmentWindow);
  Require(command.action >= HackCommand::WindowsGrammar &&
          command.action <= HackCommand::BadUsage);
  Require(command.error.empty() == (command.action != HackCommand::BadUsage));
  Require(command.mirrorsOverride >= -1 && command.mirrorsOverride <= 1);
  Require(command.targetFramesPerSecond >= 0 && command.targetFramesPerSecond <= 1000);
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

  // What is handed on is argv in order, less only the drawing options, the
  // values they took, and a "--". The same text may be kept in one place
  // and dropped in another, so every way of matching is followed: the
  // frontier holds, for each argument, how many kept ones may be matched.
  const std::vector<std::string>& kept = command.windowsArguments;
  std::vector<std::set<size_t>> reached(args.size() + 2);
  reached[0].insert(0);
  for (size_t i = 0; i < args.size(); ++i) {
    for (const size_t next : reached[i]) {
      if (next < kept.size() && kept[next] == args[i]) reached[i + 1].insert(next + 1);
      // A lone "--" first is no argument at all.
      if (i == 1 && args[i] == "--" && args.size() == 2) reached[i + 1].insert(next);
      if (i < 2) continue;
      const int kind = DrawingOption(args[i]);
      if (args[i] == "--" || kind == 1) reached[i + 1].insert(next);
      if (kind == 2 && i + 1 < args.size()) reached[i + 2].insert(next);  // with its value
    }
  }
  Require(reached[args.size()].count(kept.size()) == 1);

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
