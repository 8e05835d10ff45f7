/*
 * Checks how ParseCommandLine turns a raw command line into a run mode and a window number, and
 * how ReadWindowNumber reads that number. The Grammar rows run one by one through a single
 * parameterised test, each with a new FakePlatform whose foreground window is a known value, so a
 * row can tell a window read from the text from one asked of the platform. The plain tests below
 * cover what the table cannot: widening of negative numbers, how often the platform is asked, and
 * the number reader on its own.
 */
#include <gtest/gtest.h>

#include "host/command_line.h"
#include "tests/host/fake_platform.h"

namespace vorlash {
namespace {

struct CommandLineCase {
  const char* commandLine;
  RunMode mode;
  NativeWindow window;
};

// No row contains 0x4242 (16962) as text, so a parsed window with this value can only have come
// from the platform.
constexpr NativeWindow kForeground = 0x4242;

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, Parses) {
  testing::FakePlatform platform;
  platform.foreground = kForeground;
  // The command line is streamed into each failure message, since the generated test names carry
  // only an index.
  const CommandLineCase& c = GetParam();
  const ParsedCommandLine parsed = ParseCommandLine(c.commandLine, platform);
  EXPECT_EQ(parsed.mode, c.mode) << c.commandLine;
  EXPECT_EQ(parsed.window, c.window) << c.commandLine;
}

// The rows fix these rules. A quoted program name ends at its closing quote, an unquoted one at a
// space but not at a tab. One slash or dash may precede the mode letter; a second one gives
// NoMode. Only the first letter counts, in either case, so "/save 1234" is full screen and its
// number is dropped. Colons and spaces before a number are skipped. Text that is not a number
// gives kNoWindow: "/preview" leaves "review", which reads as 0. Numbers keep their low 32 bits,
// so 4294967297, which is 2^32 + 1, becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Grammar, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"saver.scr", Configure, kNoWindow},
        CommandLineCase{"saver.scr    ", Configure, kNoWindow},
        CommandLineCase{"\"C:\\Saver Dir\\saver.scr\"", Configure, kNoWindow},
        CommandLineCase{"saver.scr /s", FullScreen, kNoWindow},
        CommandLineCase{"saver.scr -s", FullScreen, kNoWindow},
        CommandLineCase{"saver.scr s", FullScreen, kNoWindow},
        CommandLineCase{"saver.scr /S", FullScreen, kNoWindow},
        CommandLineCase{"saver.scr /Screen", FullScreen, kNoWindow},
        CommandLineCase{"saver.scr /save 1234", FullScreen, kNoWindow},
        CommandLineCase{"saver.scr   /s", FullScreen, kNoWindow},
        CommandLineCase{"\"C:\\Saver Dir\\saver.scr\" /p 1234", Preview, 1234},
        CommandLineCase{"saver.scr /p:1234", Preview, 1234},
        CommandLineCase{"saver.scr /P: 1234", Preview, 1234},
        CommandLineCase{"saver.scr /p :: : 1234", Preview, 1234},
        CommandLineCase{"saver.scr /l1234", Preview, 1234},
        CommandLineCase{"saver.scr /L 1234xyz", Preview, 1234},
        CommandLineCase{"saver.scr /preview", Preview, kNoWindow},
        CommandLineCase{"saver.scr /p", Preview, kNoWindow},
        CommandLineCase{"saver.scr /p \t 77", Preview, 77},       // atoi skips the tab
        CommandLineCase{"saver.scr /p\t77", Preview, 77},        // a tab right after the letter
        CommandLineCase{"saver.scr /c\t5", Configure, 5},
        CommandLineCase{"saver.scr /c\t", Configure, kNoWindow},  // not blank: no foreground
        CommandLineCase{"saver.scr /p +77", Preview, 77},
        CommandLineCase{"saver.scr /p 4294967297", Preview, 1},   // wraps to 32 bits
        CommandLineCase{"saver.scr /c", Configure, kForeground},
        CommandLineCase{"saver.scr /c::  ", Configure, kForeground},
        CommandLineCase{"saver.scr /c:0", Configure, kNoWindow},
        CommandLineCase{"saver.scr /c:abc", Configure, kNoWindow},
        CommandLineCase{"saver.scr /c 5678", Configure, 5678},
        CommandLineCase{"saver.scr /a:5678", ChangePassword, 5678},
        CommandLineCase{"saver.scr /a5678", ChangePassword, 5678},  // the number right after the letter
        CommandLineCase{"saver.scr /a", ChangePassword, kNoWindow},
        CommandLineCase{"saver.scr /x", NoMode, kNoWindow},
        CommandLineCase{"saver.scr //s", NoMode, kNoWindow},
        CommandLineCase{"saver.scr /", NoMode, kNoWindow},
        CommandLineCase{"saver.scr -", NoMode, kNoWindow},
        CommandLineCase{"saver.scr -/s", NoMode, kNoWindow},
        CommandLineCase{"\"saver.scr\"/s", FullScreen, kNoWindow},
        CommandLineCase{"saver.scr\t/s", Configure, kNoWindow},
        CommandLineCase{"\"unterminated quote /s", Configure, kNoWindow},
        CommandLineCase{"", Configure, kNoWindow}));

TEST(CommandLine, NegativeNumberIsSignExtendedLikeAHandle) {
  testing::FakePlatform platform;
  const ParsedCommandLine parsed = ParseCommandLine("saver.scr /p -1", platform);
  EXPECT_EQ(parsed.mode, Preview);
  // All ones, as wide as a handle is.
  const NativeWindow allOnes =
      sizeof(NativeWindow) == 8 ? NativeWindow(0xFFFFFFFFFFFFFFFFull) : NativeWindow(0xFFFFFFFFu);
  EXPECT_EQ(parsed.window, allOnes);
  // With an 8-byte handle -2 must become 0xFFFFFFFFFFFFFFFE. Widening without the sign would give
  // 0x00000000FFFFFFFE instead.
  EXPECT_EQ(ParseCommandLine("saver.scr /a -2", platform).window, allOnes - 1);
}

TEST(CommandLine, ForegroundWindowIsAskedOnlyForConfigureWithoutNumber) {
  testing::FakePlatform platform;
  ParseCommandLine("saver.scr /c:12", platform);
  ParseCommandLine("saver.scr /s", platform);
  // A bare program name also means Configure, yet it must not ask for the foreground window; only
  // an explicit /c without a number does.
  ParseCommandLine("saver.scr", platform);
  EXPECT_EQ(platform.Count("ForegroundWindow"), 0);
  ParseCommandLine("saver.scr /c", platform);
  EXPECT_EQ(platform.Count("ForegroundWindow"), 1);
}

TEST(CommandLine, ReadWindowNumberFollowsAtoi) {
  EXPECT_EQ(ReadWindowNumber("  42abc"), 42);
  EXPECT_EQ(ReadWindowNumber("-17"), -17);
  // One sign is accepted. The second is not a digit, so reading stops with no digits and gives 0.
  EXPECT_EQ(ReadWindowNumber("+-3"), 0);
  EXPECT_EQ(ReadWindowNumber(""), 0);
  EXPECT_EQ(ReadWindowNumber("\n\v\f\r 9"), 9);
  // The text is 10^23 - 1. Modulo 2^32, 10^23 is 0xF6800000, and one less is 0xF67FFFFF, which as
  // a signed value is -159383553.
  EXPECT_EQ(ReadWindowNumber("99999999999999999999999"), static_cast<int32_t>(0xF67FFFFFu));  // wraps, no overflow
}

}  // namespace
}  // namespace vorlash
