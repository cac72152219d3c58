// Hostile inputs to the packer that need POSIX files: hard and symbolic
// links at the names of extracted files, named pipes; and names with control
// characters or two entries of one name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "tests/pack/pack_tool_util.h"

namespace packtest {

std::optional<bool> owner_may_execute(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & S_IXUSR) != 0;
}

}  // namespace packtest

using namespace packtest;

namespace {

// Runs the tool with `args` (quoted for the shell by the caller), ended by a
// timeout when it does not finish within `limit_s` seconds: a tool that waits
// for ever shows as timed_out instead of hanging the test.
Result run(const std::string& args, const std::string& dir, int limit_s) {
  const std::string cmd =
      "timeout -k 5 " + std::to_string(limit_s) + " '" PACK_EXE "' " + args + " > '" + dir + "/pack.out' 2>&1";
  const int status = std::system(cmd.c_str());
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return {code, rt_read_file(dir + "/pack.out"), code == 124 || code == 128 + SIGKILL};
}

}  // namespace

// Hostile inputs through the real tool, each run bounded by a timeout (a
// named pipe, once opened for reading, waits for a writer for ever). Every
// case ends with the status and message it names, prints nothing but plain
// text (a name's control characters reach no terminal), and leaves what it
// must not touch as it was: a file outside the target folder, a half-written
// output, the second of two entries of one name.
TEST_F(PackTest, HostileInputsAreRefusedWithoutHarm) {
  const std::string q = "'" + dir() + "/";  // opens a quoted path in the test folder
  put("ok.txt", "fine");
  ASSERT_EQ(0, mkfifo(path("in/pipe").c_str(), 0644));
  const std::string escape_name = "bad\x1b[2Jname.txt";
  put(escape_name, "x");

  // Files outside the target folder, reached from inside it by a hard link
  // and a symbolic link at the names of two entries.
  rt_write_file(path("outside.txt"), "outside");
  rt_write_file(path("outside2.txt"), "outside2");
  ASSERT_EQ(0, mkdir(path("x").c_str(), 0755));
  ASSERT_EQ(0, link(path("outside.txt").c_str(), path("x/linked.txt").c_str()));
  ASSERT_EQ(0, symlink("../outside2.txt", path("x/sym.txt").c_str()));
  write_archive(path("links"), exe_, {{"linked.txt", "from the archive"}, {"sym.txt", "also from the archive"}});
  // Names that must not reach a terminal or become file names: C0 controls,
  // a C1 control written as UTF-8, bytes that are not UTF-8.
  write_archive(path("ctl"), exe_,
                {{"ok.txt", "ok"},
                 {"bell\a.txt", "b"},
                 {"two\nlines.txt", "n"},
                 {std::string("\xc2\x9b") + "31m.txt", "c1"},
                 {"caf\xe9.txt", "latin-1"}});
  write_archive(path("dups"), exe_, {{"Same.txt", "first"}, {"other.txt", "o"}, {"same.TXT", "second"}});

  struct Case {
    const char* what;
    std::string args;
    int code;
    std::vector<std::string> messages;
    std::function<void()> after;
  };
  const auto nothing_written = [&] { EXPECT_FALSE(platform_is_file(path("out").c_str())); };
  const std::vector<Case> cases = {
      {"links at the names of extracted files are replaced, not written through",
       "extract " + q + "links' " + q + "x'",
       0,
       {"2 of 2 entries extracted"},
       [&] {
         EXPECT_EQ("outside", rt_read_file(path("outside.txt")));
         EXPECT_EQ("outside2", rt_read_file(path("outside2.txt")));
         EXPECT_EQ("from the archive", rt_read_file(path("x/linked.txt")));
         struct stat st {};
         ASSERT_EQ(0, lstat(path("x/sym.txt").c_str(), &st));
         EXPECT_TRUE(S_ISREG(st.st_mode));
         EXPECT_EQ("also from the archive", rt_read_file(path("x/sym.txt")));
         EXPECT_EQ((std::vector<std::string>{"linked.txt", "sym.txt"}), folder(path("x")));
       }},
      {"a named pipe to pack",
       "add " + q + "prog' -C " + q + "in' ok.txt pipe -o " + q + "out'",
       1,
       {"in/pipe: not a regular file (a named pipe)"},
       nothing_written},
      {"a named pipe as the program",
       "add " + q + "in/pipe' -C " + q + "in' ok.txt -o " + q + "out'",
       1,
       {"in/pipe: not a regular file (a named pipe)"},
       nothing_written},
      {"list of a named pipe", "list " + q + "in/pipe'", 1, {"in/pipe: not a regular file (a named pipe)"}, nullptr},
      {"check of a named pipe", "check " + q + "in/pipe'", 1, {"in/pipe: not a regular file (a named pipe)"}, nullptr},
      {"extract of a named pipe",
       "extract " + q + "in/pipe' " + q + "p'",
       1,
       {"in/pipe: not a regular file (a named pipe)"},
       [&] { EXPECT_FALSE(platform_is_directory(path("p").c_str())); }},
      {"a control character in a name to pack",
       "add " + q + "prog' -C " + q + "in' ok.txt '" + escape_name + "' -o " + q + "out'",
       1,
       {"refused: \"bad\\x1b[2Jname.txt\" holds a control character (byte 4)"},
       nothing_written},
      {"control characters listed",
       "list " + q + "ctl'",
       0,
       {"\nbell\\x07.txt ", "\ntwo\\x0alines.txt ", "\n\\xc2\\x9b31m.txt ", "\ncaf\\xe9.txt "},
       nullptr},
      {"control characters checked",
       "check " + q + "ctl'",
       1,
       {"ok       ok.txt\n", "REFUSED  bell\\x07.txt: \"bell\\x07.txt\" holds a control character (byte 5)\n",
        "REFUSED  caf\\xe9.txt: \"caf\\xe9.txt\" is not UTF-8 text (byte 4)\n",
        "4 of 5 entries with a name extract refuses\n"},
       nullptr},
      {"control characters extracted",
       "extract " + q + "ctl' " + q + "c'",
       1,
       {"skipped: \"two\\x0alines.txt\" holds a control character", "skipped: \"\\xc2\\x9b31m.txt\" holds a control",
        "1 of 5 entries extracted"},
       [&] { EXPECT_EQ((std::vector<std::string>{"ok.txt"}), folder(path("c"))); }},
      {"two entries of one name checked",
       "check " + q + "dups'",
       1,
       {"ok       Same.txt\n", "ok       other.txt\n",
        "REFUSED  same.TXT: \"same.TXT\" (entry 3) is the name of entry 1 ignoring case; the engine only ever serves "
        "the first\n"},
       nullptr},
      {"two entries of one name extracted",
       "extract " + q + "dups' " + q + "d'",
       1,
       {"skipped: \"same.TXT\" (entry 3) is the name of entry 1", "2 of 3 entries extracted"},
       [&] {
         EXPECT_EQ((std::vector<std::string>{"Same.txt", "other.txt"}), folder(path("d")));
         EXPECT_EQ("first", rt_read_file(path("d/Same.txt"))) << "the entry the engine serves";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = run(c.args, dir(), 20);
    if (r.timed_out) {
      ADD_FAILURE() << "the tool did not finish: " << r.out;
      continue;
    }
    EXPECT_EQ(c.code, r.code) << r.out;
    for (const std::string& m : c.messages) EXPECT_NE(std::string::npos, r.out.find(m)) << m << "\nin:\n" << r.out;
    const bool plain =
        std::all_of(r.out.begin(), r.out.end(), [](char ch) { return ch == '\n' || (ch >= 0x20 && ch < 0x7f); });
    EXPECT_TRUE(plain) << "raw control or non-ASCII bytes in the output:\n" << r.out;
    if (c.after) c.after();
  }
}
