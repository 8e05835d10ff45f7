#include "platform/linux/hack_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlash {
namespace {

using Args = std::vector<std::string>;
constexpr int kKeep = -1;

struct Case {
  Args args;             // without the program path
  const char* env;       // XSCREENSAVER_WINDOW, or null
  HackCommand::Action action;
  uint32_t window;
  bool hostOwnsInput;
  bool fps;
  int mirrors;
  const char* errorPart;  // for BadUsage: a part of the one line
};

const Case kCases[] = {
    // Both spellings, hex and decimal, the environment window.
    {{"--root"}, nullptr, HackCommand::DrawIntoRoot, 0, true, false, kKeep, ""},
    {{"-root"}, "", HackCommand::DrawIntoRoot, 0, true, false, kKeep, ""},
    {{"--root"}, "0x1a00007", HackCommand::DrawIntoWindow, 0x1a00007, true, false, kKeep, ""},
    {{"-root", "-fps"}, "4194311", HackCommand::DrawIntoWindow, 4194311, true, true, kKeep, ""},
    {{"--window-id", "0x1A00007"}, nullptr, HackCommand::DrawIntoWindow, 0x1a00007, false, false, kKeep, ""},
    {{"-window-id", "27262983"}, nullptr, HackCommand::DrawIntoWindow, 27262983, false, false, kKeep, ""},
    {{"--window-id=0xffffffff", "--no-mirrors"}, "0x99", HackCommand::DrawIntoWindow, 0xffffffff, false, false, 0, ""},
    {{"--fps", "--no-mirrors", "--mirrors"}, "0x42", HackCommand::DrawIntoWindow, 0x42, false, true, 1, ""},
    {{}, "0x42", HackCommand::DrawIntoWindow, 0x42, false, false, kKeep, ""},
    {{"--help"}, nullptr, HackCommand::ShowHelp, 0, false, false, kKeep, ""},
    {{"-version"}, nullptr, HackCommand::ShowVersion, 0, false, false, kKeep, ""},
    {{"--version", "--help"}, nullptr, HackCommand::ShowHelp, 0, false, false, kKeep, ""},
    // Unknown options and malformed ids, wherever they stand.
    {{"--bogus"}, nullptr, HackCommand::BadUsage, 0, false, false, kKeep, "unknown option '--bogus'"},
    {{"--version", "--fsp"}, nullptr, HackCommand::BadUsage, 0, false, false, kKeep, "'--fsp'"},
    {{"--root", "/s"}, nullptr, HackCommand::BadUsage, 0, false, false, kKeep, "unexpected argument '/s'"},
    {{"--window-id", "0x"}, nullptr, HackCommand::BadUsage, 0, false, false, kKeep, "not a window id: '0x'"},
    {{"--window-id", "12ab"}, nullptr, HackCommand::BadUsage, 0, false, false, kKeep, "'12ab'"},
    {{"--window-id", "0"}, nullptr, HackCommand::BadUsage, 0, false, false, kKeep, "'0'"},
    {{"--window-id", "0x100000001"}, nullptr, HackCommand::BadUsage, 0, false, false, kKeep, "'0x100000001'"},
    {{"--window-id", "4294967296"}, nullptr, HackCommand::BadUsage, 0, false, false, kKeep, "'4294967296'"},
    {{"--window-id", "-5"}, nullptr, HackCommand::BadUsage, 0, false, false, kKeep, "'-5'"},
    {{"--window-id"}, nullptr, HackCommand::BadUsage, 0, false, false, kKeep, "needs a window id"},
    {{"--fps=yes"}, "0x42", HackCommand::BadUsage, 0, false, false, kKeep, "takes no value"},
    // As XScreenSaver's settings preview starts it: the window id wins.
    {{"--root", "--window-id", "0x5"}, nullptr, HackCommand::DrawIntoWindow, 5, true, false, kKeep, ""},
    {{"-root", "-window-id", "7"}, "0x42", HackCommand::DrawIntoWindow, 7, true, false, kKeep, ""},
    {{"--root"}, "zz", HackCommand::BadUsage, 0, false, false, kKeep, "XSCREENSAVER_WINDOW is not a window id: 'zz'"},
    {{}, "0x", HackCommand::BadUsage, 0, false, false, kKeep, "XSCREENSAVER_WINDOW"},
    {{"--fps"}, nullptr, HackCommand::BadUsage, 0, false, false, kKeep, "nothing to draw into"},
};

TEST(HackOptions, Table) {
  for (const Case& c : kCases) {
    Args argv{"/usr/libexec/xscreensaver/vorlash-saver"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line + "env=" + (c.env ? c.env : "(unset)"));

    const HackCommand command = ParseHackCommand(argv, c.env);
    EXPECT_EQ(command.action, c.action);
    if (c.action == HackCommand::BadUsage) {
      EXPECT_NE(command.error.find(c.errorPart), std::string::npos) << command.error;
      EXPECT_EQ(command.error.find('\n'), std::string::npos);
      continue;
    }
    EXPECT_EQ(command.window, c.window);
    EXPECT_EQ(command.hostOwnsInput, c.hostOwnsInput);
    EXPECT_EQ(command.showFps, c.fps);
    EXPECT_EQ(command.mirrorsOverride, c.mirrors);
  }
}

// A Windows switch first keeps the Windows grammar, with its quiet end for
// anything unknown; only the drawing options are taken out of it, and the
// environment window does not replace the switch.
TEST(HackOptions, WindowsSwitchesStayWindowsGrammar) {
  struct Row {
    Args args;
    Args windowsArgs;
    bool fps;
    int mirrors;
  };
  const Row rows[] = {
      {{}, {"prog"}, false, kKeep},
      {{"/s"}, {"prog", "/s"}, false, kKeep},
      {{"-s", "--fps", "-no-mirrors"}, {"prog", "-s"}, true, 0},
      {{"/p", "--mirrors", "0x1a"}, {"prog", "/p", "0x1a"}, false, 1},
      {{"/x", "--bogus"}, {"prog", "/x", "--bogus"}, false, kKeep},
      {{"-x"}, {"prog", "-x"}, false, kKeep},
      {{"/s", "--root", "--fps=1"}, {"prog", "/s", "--root", "--fps=1"}, false, kKeep},
  };
  for (const Row& row : rows) {
    Args argv{"prog"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    const HackCommand command = ParseHackCommand(argv, row.args.empty() ? nullptr : "0x42");
    SCOPED_TRACE(row.windowsArgs.back());
    EXPECT_EQ(command.action, HackCommand::WindowsGrammar);
    EXPECT_EQ(command.windowsArguments, row.windowsArgs);
    EXPECT_EQ(command.showFps, row.fps);
    EXPECT_EQ(command.mirrorsOverride, row.mirrors);
  }
  // The program's own name is never read as an option.
  const HackCommand named = ParseHackCommand({"-fps", "/s"}, nullptr);
  EXPECT_FALSE(named.showFps);
  EXPECT_EQ(named.windowsArguments, (Args{"-fps", "/s"}));
}

// Every digit and both spellings of the prefix, the largest id, and numbers
// that no 32-bit id holds, however they are written.
TEST(HackOptions, WindowIdsInHexAndDecimal) {
  const std::pair<const char*, uint32_t> good[] = {
      {"0x5", 5},          {"0X9F", 0x9f},       {"0xabcdef", 0xabcdef},
      {"0x12345678", 0x12345678}, {"9", 9},      {"10", 10},
      {"1234567890", 1234567890}, {"4294967295", 0xffffffff}, {"00000000001", 1},
  };
  for (const auto& [text, id] : good) {
    uint32_t parsed = 0;
    EXPECT_TRUE(ParseWindowId(text, &parsed)) << text;
    EXPECT_EQ(parsed, id) << text;
  }
  const char* const bad[] = {"",    "0x",  "0x0", "00", "0xg", "1 ", " 1",
                             "0x1ffffffff", "4294967296", "18446744073709551617",
                             "99999999999999999999999"};
  for (const char* text : bad) {
    uint32_t parsed = 7;
    EXPECT_FALSE(ParseWindowId(text, &parsed)) << text;
    EXPECT_EQ(parsed, 7u) << text;
  }
}

TEST(HackOptions, HexWindowNumbersAfterWindowsSwitches) {
  const std::pair<const char*, const char*> rows[] = {
      {"\"/a b/saver\" /p 0x1a00007", "\"/a b/saver\" /p 27262983"},
      {"\"s\" /P: 0X1A", "\"s\" /P: 26"},
      {"\"s\" /l0x1a trailing", "\"s\" /l26 trailing"},
      {"\"s\" -c:0xffffffff", "\"s\" -c:4294967295"},
      {"\"s\" a 0x10", "\"s\" a 16"},
      {"\"s\" /p 0x1a00007zz", "\"s\" /p 27262983zz"},
      {"saver /p 0x1a", "saver /p 26"},
      {"\"s\" /p \t0x1a", "\"s\" /p \t26"},
      // Left for the Windows reading: decimal, a sign, too large, no digits,
      // not a numbered switch, and a hex number that is not the first.
      {"\"s\" /p 1234", "\"s\" /p 1234"},
      {"\"s\" /p -0x1a", "\"s\" /p -0x1a"},
      {"\"s\" /p 0x100000000", "\"s\" /p 0x100000000"},
      {"\"s\" /p 0x", "\"s\" /p 0x"},
      {"\"s\" /s 0x1a", "\"s\" /s 0x1a"},
      {"\"s\" //p 0x1a", "\"s\" //p 0x1a"},
      {"\"s\" /p 1 0x1a", "\"s\" /p 1 0x1a"},
      {"\"s\"", "\"s\""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(DecimalWindowNumbers(row.first), row.second) << row.first;
  }
}

TEST(HackOptions, UsageNamesEveryOptionOfBothGrammars) {
  const std::string usage = HackUsage("vorlash-saver");
  for (const char* option : {"--root", "--window-id ID", "--fps", "--mirrors", "--no-mirrors",
                             "--help", "--version", "XSCREENSAVER_WINDOW", "/s", "/p N", "/c [N]",
                             "/a N", "settings.reg", "Exit status"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(HackVersion(), "vorlash-saver 1.0\n");
}

}  // namespace
}  // namespace vorlash
