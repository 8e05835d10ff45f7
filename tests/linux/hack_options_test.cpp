/*
 * Checks how a saver's command line and the XSCREENSAVER_WINDOW value become one HackCommand:
 * where to draw, who owns the input, the drawing options, or an error text. Tables of literal
 * arguments go through ParseHackCommand; the first two tests compare fields, while the larger
 * option table flattens the whole command into a string with Describe and compares that. The
 * smaller parsers behind single values (delay, geometry, window id) and the rewriting of hex
 * window numbers in a Windows-style command line are then tested directly. The tests need no
 * display and share no mutable state, so their order does not matter.
 */
#include "platform/linux/hack_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlash {
namespace {

using Args = std::vector<std::string>;
// The mirrorsOverride of a command that leaves the stored setting alone. It has to differ from 0
// and 1, which are real overrides from --no-mirrors and --mirrors; Describe relies on it being
// negative.
constexpr int kKeep = -1;

// One command line and the fields expected from it. For BadUsage rows only errorPart is compared,
// so the values in the other columns are fillers there; for all other rows errorPart is unused and
// left empty.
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

// Rows read as arguments, environment, action, window, hostOwnsInput, fps, mirrors, error part.
// --root alone already turns mirrors to 1 and gives the input to the host, whereas a window from
// --window-id or the environment without --root leaves both alone. Of repeated mirror options the
// last one counts: --no-mirrors --mirrors gives 1. An empty environment value acts like an unset
// one, but a malformed one such as "zz" is an error.
const Case kCases[] = {
    // Both spellings, hex and decimal, the environment window.
    {{"--root"}, nullptr, HackCommand::DrawIntoRoot, 0, true, false, 1, ""},
    {{"-root"}, "", HackCommand::DrawIntoRoot, 0, true, false, 1, ""},
    {{"--root"}, "0x1a00007", HackCommand::DrawIntoWindow, 0x1a00007, true, false, 1, ""},
    {{"-root", "-fps"}, "4194311", HackCommand::DrawIntoWindow, 4194311, true, true, 1, ""},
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
    {{"--root", "--window-id", "0x5"}, nullptr, HackCommand::DrawIntoWindow, 5, true, false, 1, ""},
    {{"-root", "-window-id", "7"}, "0x42", HackCommand::DrawIntoWindow, 7, true, false, 1, ""},
    {{"--root"}, "zz", HackCommand::BadUsage, 0, false, false, kKeep, "XSCREENSAVER_WINDOW is not a window id: 'zz'"},
    {{}, "0x", HackCommand::BadUsage, 0, false, false, kKeep, "XSCREENSAVER_WINDOW"},
    {{"--fps"}, nullptr, HackCommand::BadUsage, 0, false, false, kKeep, "nothing to draw into"},
};

TEST(HackOptions, Table) {
  for (const Case& c : kCases) {
    // The parser expects the program path in front, as in main's argv, and the rows leave it out,
    // so it is added here.
    Args argv{"/usr/libexec/xscreensaver/vorlash-saver"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    // The null check is needed because appending a null char pointer to a std::string is undefined
    // behaviour.
    SCOPED_TRACE(line + "env=" + (c.env ? c.env : "(unset)"));

    const HackCommand command = ParseHackCommand(argv, c.env);
    EXPECT_EQ(command.action, c.action);
    if (c.action == HackCommand::BadUsage) {
      // A substring match, so wording around the part may change without breaking the row. An
      // empty errorPart would match any error, so a BadUsage row must name one.
      EXPECT_NE(command.error.find(c.errorPart), std::string::npos) << command.error;
      EXPECT_EQ(command.error.find('\n'), std::string::npos);
      // The remaining fields carry no expectation once the usage is bad.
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
  // windowsArgs is the full argument list left for the Windows grammar, program name included,
  // after the drawing options have been taken out.
  struct Row {
    Args args;
    Args windowsArgs;
    bool fps;
    int mirrors;
  };
  // "/p --mirrors 0x1a" shows an option removed from between a switch and its number, leaving /p
  // 0x1a adjacent. "--fps=1" stays in the list because --fps takes no value: a malformed option is
  // passed on here, where the same text after --root would be an error.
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
    // The row without arguments must run with no environment window, since 0x42 alone would select
    // DrawIntoWindow. The others get one to prove that the switch wins over it.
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
  // The inner parentheses keep the preprocessor from splitting the braced list at its comma into
  // an extra macro argument.
  EXPECT_EQ(named.windowsArguments, (Args{"-fps", "/s"}));
}

// One line for what a command asks for, so that a row of the table below
// says all of it.
std::string Describe(const HackCommand& c) {
  // Indexed by the numeric value of the action, so the labels must stay in the order of the
  // HackCommand::Action enumerators; a new enumerator needs its label at the same place.
  static const char* const kActions[] = {"windows", "root", "window", "own-window",
                                         "help",    "version", "bad"};
  std::string out = kActions[c.action];
  // An error replaces everything else, so fields filled in before the bad argument was met do not
  // show up in the expected strings.
  if (c.action == HackCommand::BadUsage) return out + ": " + c.error;
  if (c.action == HackCommand::DrawIntoWindow) out += " " + std::to_string(c.window);
  if (c.action == HackCommand::WindowsGrammar) {
    // Starts at 1 to skip the program name. The brackets show where one argument ends and the next
    // begins.
    for (size_t i = 1; i < c.windowsArguments.size(); ++i) out += " [" + c.windowsArguments[i] + "]";
  }
  if (c.hostOwnsInput) out += " host-input";
  if (c.showFps) out += " fps";
  // Zero is printed, because mirrors=0 is an explicit override; only a negative value means none
  // was given.
  if (c.mirrorsOverride >= 0) out += " mirrors=" + std::to_string(c.mirrorsOverride);
  // Zero stands for no --delay at all. It cannot be confused with "-delay 0", which gives
  // rate=1000.
  if (c.targetFramesPerSecond != 0) out += " rate=" + std::to_string(c.targetFramesPerSecond);
  if (!c.display.empty()) out += " display=" + c.display;
  if (c.synchronous) out += " sync";
  const WindowGeometry& g = c.geometry;
  if (g.hasSize) out += " " + std::to_string(g.width) + "x" + std::to_string(g.height);
  if (g.hasPosition) {
    // Offsets are kept as magnitudes with a flag for the edge they count from. That is how "-0"
    // survives: in 200x100-5-0 the y is 0 with yFromBottom set, and a plain signed integer would
    // have lost the minus.
    out += std::string(g.hasSize ? "" : " ") + (g.xFromRight ? "-" : "+") + std::to_string(g.x) +
           (g.yFromBottom ? "-" : "+") + std::to_string(g.y);
  }
  return out;
}

// The options every XScreenSaver hack takes, in both spellings and as hosts
// combine them; none of them is ever read as a Windows switch, and a
// Windows switch keeps them only where they change how it draws.
TEST(HackOptions, CommonHackOptions) {
  // expected is the complete Describe string, so a field that is set without being wanted fails
  // the row as surely as one that is missing.
  struct Row {
    Args args;
    const char* env;
    const char* expected;
  };
  // Window ids appear in decimal, so 0x42 reads as 66. Rates are a million divided by the delay:
  // 20000 gives 50. A delay too large for any integer type is still a number and ends at rate 1,
  // while "fast" is an error. Position decides how an unknown single-dash word is read: "-syn"
  // first goes to the Windows grammar, but after --root it is a bad option. After a Windows switch
  // the first "--" is dropped and what follows is kept unread, so "--fps" stays an argument there.
  const Row rows[] = {
      // Where it draws: the last of --root and --window, the window id over both.
      {{"--window"}, nullptr, "own-window"},
      {{"-window", "-geometry", "320x200+10+20"}, "0x42", "own-window 320x200+10+20"},
      {{"--window", "--geometry=200x100-5-0"}, nullptr, "own-window 200x100-5-0"},
      {{"--geometry", "+7+9", "--window"}, nullptr, "own-window +7+9"},
      {{"--root", "--window"}, nullptr, "own-window"},
      {{"--window", "--root"}, nullptr, "root host-input mirrors=1"},
      {{"--window", "--window-id", "0x5"}, nullptr, "window 5"},
      {{"--root", "--window-id", "0x5"}, "0x42", "window 5 host-input mirrors=1"},
      {{"--root", "--geometry", "10x10"}, nullptr, "root host-input mirrors=1 10x10"},
      // The panel's box rules under --root; elsewhere the stored setting.
      {{"--root", "--no-mirrors"}, nullptr, "root host-input mirrors=0"},
      {{"-root", "-no-mirrors", "-mirrors"}, "0x42", "window 66 host-input mirrors=1"},
      {{"--window-id", "0x5"}, nullptr, "window 5"},
      {{"--fps"}, "0x42", "window 66 fps"},
      // The frame rate, the display, the X connection.
      {{"-root", "-delay", "20000"}, nullptr, "root host-input mirrors=1 rate=50"},
      {{"--delay=33333", "--window"}, nullptr, "own-window rate=30"},
      {{"--window", "-delay", "0"}, nullptr, "own-window rate=1000"},
      {{"--window", "--delay", "-5"}, nullptr, "own-window rate=1000"},
      {{"--window", "--delay", "99999999999999999999999"}, nullptr, "own-window rate=1"},
      {{"--window", "--fps", "--no-fps"}, nullptr, "own-window"},
      {{"-no-fps", "-fps", "-window"}, nullptr, "own-window fps"},
      {{"-display", ":5", "-root"}, nullptr, "root host-input mirrors=1 display=:5"},
      {{"--display=host:0.1", "--window"}, nullptr, "own-window display=host:0.1"},
      {{"-sync", "-root"}, nullptr, "root host-input mirrors=1 sync"},
      {{"--sync", "--window"}, nullptr, "own-window sync"},
      // Taken, without effect.
      {{"-visual", "best", "-install", "-noinstall", "-mono", "-pair", "-window"}, nullptr,
       "own-window"},
      {{"--visual=0x21", "--root"}, nullptr, "root host-input mirrors=1"},
      // "--" ends the options; the saver takes no operands.
      {{"--root", "--"}, nullptr, "root host-input mirrors=1"},
      {{"--"}, nullptr, "windows"},
      {{"--"}, "0x42", "window 66"},
      {{"--window", "--", "--fps"}, nullptr, "bad: unexpected argument '--fps'"},
      {{"--", "/s"}, nullptr, "bad: unexpected argument '/s'"},
      // Values that do not fit, and values missing.
      {{"--window", "--delay", "fast"}, nullptr, "bad: not a delay in microseconds: 'fast'"},
      {{"--window", "--delay", ""}, nullptr, "bad: not a delay in microseconds: ''"},
      {{"--window", "--delay"}, nullptr, "bad: option '--delay' needs a value"},
      {{"-window", "-geometry", "big"}, nullptr,
       "bad: not a geometry: 'big' (give WxH or WxH+X+Y)"},
      {{"--window", "--geometry"}, nullptr, "bad: option '--geometry' needs a value"},
      {{"-root", "-display"}, nullptr, "bad: option '-display' needs a value"},
      {{"--sync=1", "--root"}, nullptr, "bad: option '--sync=1' takes no value"},
      {{"--root", "-s"}, nullptr, "bad: unknown option '-s'"},
      {{"--root", "-syn"}, nullptr, "bad: unknown option '-syn'"},
      {{"--windows"}, nullptr, "bad: unknown option '--windows'"},
      // A Windows switch first: only what changes how it draws is taken
      // out, and only when it is written as it should be.
      {{"-s", "-sync"}, nullptr, "windows [-s] sync"},
      {{"-s", "--delay", "20000", "-display", ":3", "--no-fps"}, nullptr,
       "windows [-s] rate=50 display=:3"},
      {{"/c", "-mono", "-visual", "gl"}, nullptr, "windows [/c]"},
      {{"/p", "0x1a", "--delay=1000000"}, nullptr, "windows [/p] [0x1a] rate=1"},
      {{"/s", "--delay", "fast"}, nullptr, "windows [/s] [--delay] [fast]"},
      {{"/s", "--delay"}, nullptr, "windows [/s] [--delay]"},
      {{"/s", "--window", "--geometry", "10x10"}, nullptr, "windows [/s] [--window] [--geometry] [10x10]"},
      {{"/s", "--", "--fps", "--"}, nullptr, "windows [/s] [--fps] [--]"},
      {{"-save", "-pair"}, nullptr, "windows [-save]"},
      {{"-syn"}, nullptr, "windows [-syn]"},
  };
  for (const Row& row : rows) {
    Args argv{"prog"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    std::string line;
    for (const std::string& a : row.args) line += a + " ";
    EXPECT_EQ(Describe(ParseHackCommand(argv, row.env)), row.expected)
        << line << "env=" << (row.env ? row.env : "(unset)");
  }
}

// --delay is XScreenSaver's pause between frames; the pacing takes a rate.
TEST(HackOptions, DelayBecomesTheRateThePacingAimsAt) {
  // The quotient is rounded to the nearest whole rate, then held between 1 and 1000: 1000000 /
  // 33334 is 29.9994 and must give 30, where truncation would give 29. 2999999 gives 0.33 and is
  // lifted to 1; zero and negative delays give the upper limit. INT64_MAX guards against
  // arithmetic that adds to the delay and overflows.
  const std::pair<int64_t, int32_t> rows[] = {
      {33333, 30}, {33334, 30}, {20000, 50}, {10000, 100}, {1000, 1000}, {1, 1000},
      {0, 1000},   {-1, 1000},  {1000000, 1}, {1500000, 1}, {2999999, 1}, {INT64_MAX, 1},
      {40000, 25}, {66667, 15},
  };
  for (const auto& [delay, rate] : rows) EXPECT_EQ(FramesPerSecondForDelay(delay), rate) << delay;
}

TEST(HackOptions, GeometriesAsXProgramsTakeThem) {
  // The leading "=" and the capital X are accepted and vanish in the normalised form. A size or a
  // position may stand alone.
  const std::pair<const char*, const char*> good[] = {
      {"640x480", "640x480"},         {"=640X480", "640x480"},     {"1x1+0+0", "1x1+0+0"},
      {"300x200-0-0", "300x200-0-0"}, {"+10-20", "+10-20"},        {"5x6+1000000+3", "5x6+1000000+3"},
  };
  for (const auto& [text, expected] : good) {
    // A default command describes itself as "windows" with nothing after it, so whatever follows
    // in the string comes from the geometry alone.
    HackCommand command;
    EXPECT_TRUE(ParseGeometry(text, &command.geometry)) << text;
    EXPECT_EQ(Describe(command), std::string("windows ") + expected) << text;
  }
  // Zero sizes, half a position, trailing characters and doubled signs are refused. Offsets reach
  // their limit at 1000000, accepted in the list above; 1000001 is refused here, as a width and as
  // an offset.
  const char* const bad[] = {"",      "=",        "640",     "640x",   "x480",  "0x480",
                             "640x0", "640x480+", "640x480+1", "+1",   "640x480+1+2+3",
                             "10x10 ", "-1x5",    "1000001x5", "5x5+1+1000001", "5x5++1+1"};
  for (const char* text : bad) {
    WindowGeometry geometry;
    // A marker that shows whether a failed parse wrote to its output. "640x480+" has a readable
    // width before the error, so the parser may store its result only once the whole text has been
    // accepted.
    geometry.width = 7;
    EXPECT_FALSE(ParseGeometry(text, &geometry)) << text;
    EXPECT_EQ(geometry.width, 7) << text;
  }
}

// Every digit and both spellings of the prefix, the largest id, and numbers
// that no 32-bit id holds, however they are written.
TEST(HackOptions, WindowIdsInHexAndDecimal) {
  // "00000000001" has eleven digits, more than the largest id, yet its value is 1, so the length
  // of the text cannot serve as the overflow check.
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
  // Zero is no window id in either base. The large numbers catch wrapping: 0x1ffffffff cut to 32
  // bits would pass as 0xffffffff, and 18446744073709551617 is 2^64 + 1, which would wrap to 1 in
  // a 64-bit accumulator. The check therefore has to happen while the digits are read.
  const char* const bad[] = {"",    "0x",  "0x0", "00", "0xg", "1 ", " 1",
                             "0x1ffffffff", "4294967296", "18446744073709551617",
                             "99999999999999999999999"};
  for (const char* text : bad) {
    // Must come back unchanged, because a refused id may not touch the caller's value.
    uint32_t parsed = 7;
    EXPECT_FALSE(ParseWindowId(text, &parsed)) << text;
    EXPECT_EQ(parsed, 7u) << text;
  }
}

TEST(HackOptions, HexWindowNumbersAfterWindowsSwitches) {
  // Each input is a whole command line with the program name first. The quoted "/a b/saver" holds
  // both a space and a slash, so the name has to be skipped as a unit before a switch is looked
  // for. Only the hex digits are replaced: 0x1a becomes 26, while the spacing, the colon and any
  // trailing text such as "zz" stay as they were. Where the rewrite does not apply, the line comes
  // back identical.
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
  // The spaces inside some entries matter: "--window " would otherwise be satisfied by
  // --window-id, and "  --  " by the start of any long option.
  for (const char* option :
       {"--root", "--window ", "--geometry", "--window-id ID", "--delay USEC", "--fps", "--no-fps",
        "--mirrors", "--no-mirrors", "--display D", "--sync", "--visual V", "--install",
        "--noinstall", "--mono", "--pair", "--help", "--version", "  --  ", "XSCREENSAVER_WINDOW",
        "/s", "/p N", "/c [N]", "/a N", "settings.reg", "Exit status", "SIGTERM, SIGHUP and SIGINT"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // Compared whole, the final newline included, so a change of version has to be made here too.
  EXPECT_EQ(HackVersion(), "vorlash-saver 1.0\n");
}

}  // namespace
}  // namespace vorlash
