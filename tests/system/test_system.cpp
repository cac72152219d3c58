// System commands on every system against a real program of the test's own
// (system_child): exit codes, failed starts, words reaching the child intact
// without a shell, the program started after the engine's end, and the
// environment. What needs a POSIX shell, signals, /proc or X11 programs is in
// tests/system/posix/, Windows' own cases in tests/system/win32/.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "system/command_line.h"
#include "tamblix.h"
#include "tests/common/read_file.h"
#include "tests/common/test_os.h"
#include "tests/system/system_test.h"

namespace {

// The helper program as the first word of a command line, quoted.
std::string child() { return "'" + testos::native_path(SYSTEM_CHILD_EXE) + "'"; }

// Waits up to 5 s for a file a program writes without being waited for.
std::string read_when_written(const std::string& path) {
  for (int i = 0; i < 250 && read_file(path).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return read_file(path);
}

}  // namespace

TEST(CommandLine, SplitsLikeAShellWithoutExpanding) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"prog a  b\tc", {"prog", "a", "b", "c"}},
      {"prog 'a b' \"c d\"", {"prog", "a b", "c d"}},
      {"prog \"a\"'b'c", {"prog", "abc"}},
      {"prog \"\" ''", {"prog", "", ""}},
      {"prog a\\ b \"q\\\"x\\\\y\\n\"", {"prog", "a b", "q\"x\\y\\n"}},
      {"prog ; rm -rf $HOME | x && y > z *", {"prog", ";", "rm", "-rf", "$HOME", "|", "x", "&&", "y", ">", "z", "*"}},
      {"  ", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    ASSERT_TRUE(system_split_command_line(c.line, words)) << c.line;
    EXPECT_EQ(words, c.words) << c.line;
  }
  std::vector<std::string> words;
  for (const char* bad : {"prog 'open", "prog \"open", "prog \\"})
    EXPECT_FALSE(system_split_command_line(bad, words)) << bad;
}

TEST_F(SystemCommands, WaitsAndGivesTheExitCode) {
  const std::string never = path("never.txt");
  struct Case {
    std::string line;
    double code;
  } cases[] = {
      {child() + " exit 3", 3},
      {child() + " exit 0", 0},
      {child() + " exit 255", 255},
      // No shell: ";" is a word for the program, the second command never runs.
      {child() + " exit 1 ; " + child() + " write '" + never + "'", 1},
  };
  for (const Case& c : cases) {
    double code = -1;
    EXPECT_EQ(sys_shell_command(c.line.c_str(), 1, 1, code), 1) << c.line;
    EXPECT_EQ(code, c.code) << c.line;
  }
  EXPECT_EQ(read_file(never), "") << "the ; ran a second command";
}

TEST_F(SystemCommands, AProgramThatCannotStartIsAFailedStart) {
  std::ofstream(path("notes.txt")) << "not a program\n";
  for (const std::string& line : {std::string("no-such-program-anywhere-42"), std::string("/nonexistent/dir/prog"),
                                   std::string(""), std::string("prog 'unterminated"), "'" + path("notes.txt") + "'"}) {
    double code = 77;
    EXPECT_EQ(sys_shell_command(line.c_str(), 1, 1, code), 0) << line;
    EXPECT_EQ(code, 0) << line;
  }
}

TEST_F(SystemCommands, QuotedWordsReachTheChildIntact) {
  const std::string out = path("args.txt");
  const std::string line = child() + " write '" + out + "' \"a b  c\" 'semi;colon' '$HOME' '' 'x\"y' '%PATH%' a\\\\b\\\\";
  double code = -1;
  ASSERT_EQ(sys_shell_command(line.c_str(), 1, 0, code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read_file(out), "[a b  c][semi;colon][$HOME][][x\"y][%PATH%][a\\b\\]");
}

// Without waiting the command returns at once with code 0; the program runs
// on and ends by itself.
TEST_F(SystemCommands, WithoutWaitTheProgramRunsOn) {
  const std::string out = path("ran.txt");
  double code = 99;
  EXPECT_EQ(sys_shell_command((child() + " write '" + out + "' done").c_str(), 0, 0, code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read_when_written(out), "[done]");
}

TEST_F(SystemCommands, ShellEndStartsTheProgramAfterTheTeardownAndEnds) {
  const std::string record = path("after.txt");
  const std::string line = child() + " write '" + record + "' started";
  EXPECT_EXIT(sys_shell_end(line.c_str()), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_when_written(record), "[started]");
}

TEST(Environment, RoundTripListingAndBadNames) {
  sys_set_env("TAMBLIX_TEST_VAR", "one two=three");
  EXPECT_STREQ(sys_get_env("TAMBLIX_TEST_VAR").c_str(), "one two=three");
  EXPECT_STREQ(sys_get_env("TAMBLIX_TEST_UNSET_VAR").c_str(), "");
  std::string all = sys_get_env("").c_str();
  EXPECT_NE(all.find("TAMBLIX_TEST_VAR=one two=three\n"), std::string::npos);
  EXPECT_EQ(all.back(), '\n');

  for (const char* bad : {"", "A=B", "=X"}) {
    clear_error();
    sys_set_env(bad, "changed");
    EXPECT_EQ(g_error_state.code, 7) << bad;
  }
  EXPECT_EQ(std::getenv("A"), nullptr);
  EXPECT_STREQ(sys_get_env("TAMBLIX_TEST_VAR").c_str(), "one two=three");
}

// An empty value removes the variable, for this program and for the programs
// it starts; removing one that is not set is no error.
TEST_F(SystemCommands, AnEmptyValueRemovesTheVariable) {
  for (int round = 0; round < 2; ++round) {
    sys_set_env("TAMBLIX_TEST_GONE", round == 0 ? "here" : "");
    clear_error();
    sys_set_env("TAMBLIX_TEST_GONE", "");
    EXPECT_EQ(g_error_state.code, 0);
    EXPECT_EQ(std::getenv("TAMBLIX_TEST_GONE"), nullptr);
    EXPECT_STREQ(sys_get_env("TAMBLIX_TEST_GONE").c_str(), "");
    EXPECT_EQ(std::string(sys_get_env("").c_str()).find("TAMBLIX_TEST_GONE"), std::string::npos);
  }
  // A variable set here reaches the program started; one removed does not.
  sys_set_env("TAMBLIX_TEST_SEEN", "seen value");
  double code = -1;
  ASSERT_EQ(sys_shell_command((child() + " env '" + path("seen.txt") + "' TAMBLIX_TEST_SEEN").c_str(), 1, 0, code), 1);
  EXPECT_EQ(read_file(path("seen.txt")), "seen value");
  ASSERT_EQ(sys_shell_command((child() + " env '" + path("gone.txt") + "' TAMBLIX_TEST_GONE").c_str(), 1, 0, code), 1);
  EXPECT_EQ(read_file(path("gone.txt")), "unset");
  sys_set_env("TAMBLIX_TEST_SEEN", "");
}
