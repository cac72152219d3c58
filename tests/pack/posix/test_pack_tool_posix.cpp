// Hostile inputs to the packer that need POSIX files: hard and symbolic
// links at the names of extracted files, named pipes.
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

// Hostile files through the real tool, each run bounded by a timeout (a
// named pipe, once opened for reading, waits for a writer for ever). Every
// case ends with the status and message it names, prints nothing but plain
// text, and leaves what it must not touch as it was: a file outside the
// target folder, a half-written output.
TEST_F(PackTest, LinksAndNamedPipesAreRefusedWithoutHarm) {
  const std::string q = "'" + dir() + "/";  // opens a quoted path in the test folder
  put("ok.txt", "fine");
  ASSERT_EQ(0, mkfifo(path("in/pipe").c_str(), 0644));

  // Files outside the target folder, reached from inside it by a hard link
  // and a symbolic link at the names of two entries.
  rt_write_file(path("outside.txt"), "outside");
  rt_write_file(path("outside2.txt"), "outside2");
  ASSERT_EQ(0, mkdir(path("x").c_str(), 0755));
  ASSERT_EQ(0, link(path("outside.txt").c_str(), path("x/linked.txt").c_str()));
  ASSERT_EQ(0, symlink("../outside2.txt", path("x/sym.txt").c_str()));
  write_archive(path("links"), exe_, {{"linked.txt", "from the archive"}, {"sym.txt", "also from the archive"}});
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
