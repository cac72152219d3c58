// The file commands where only POSIX can make the failure: a file-size limit
// (a full disk), a pipe whose reader has gone, permission bits.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "tests/files/files_fixture.h"

namespace {

// Limits the files this process may grow to `limit` bytes (a full disk),
// with the signal that limit sends at its default: the engine must turn it
// into a failed write, not end by it.
void limit_file_size(rlim_t limit) {
  signal(SIGXFSZ, SIG_DFL);
  rlimit rl{limit, limit};
  setrlimit(RLIMIT_FSIZE, &rl);
}

// Runs `body` in a child whose files may not grow past `limit` bytes. The
// child's error code is its exit status; -1 when a signal ended it.
int with_file_size_limit(rlim_t limit, const std::function<void()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    rlimit rl{limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
    clear_error();
    body();
    _exit(g_error_state.code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(Files, AFailedCopyLeavesTheOldTargetIntact) {
  spit(path("big.bin"), std::string(1 << 20, 'n'));
  spit(path("target.bin"), "old content");
  const int code = with_file_size_limit(64 * 1024, [&] { sys_copy_file(path("big.bin").c_str(), path("target.bin").c_str()); });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(slurp(path("target.bin")), "old content");
  EXPECT_EQ(listing().find(".tmp-"), std::string::npos) << listing();
  // An unwritable directory: the same.
  ASSERT_EQ(mkdir(path("ro").c_str(), 0755), 0);
  spit(path("ro/t.txt"), "kept");
  chmod(path("ro").c_str(), 0555);
  const int ro = with_file_size_limit(RLIM_INFINITY, [&] {
    if (geteuid() == 0) setresuid(65534, 65534, 65534);  // root writes anywhere
    sys_copy_file(path("big.bin").c_str(), path("ro/t.txt").c_str());
  });
  chmod(path("ro").c_str(), 0755);
  EXPECT_EQ(ro, 3);
  EXPECT_EQ(slurp(path("ro/t.txt")), "kept");
}

TEST_F(Files, AFailedWriteBackKeepsTheOldFile) {
  const std::string a = path("a.txt");
  spit(a, "old\r\n");
  const int code = with_file_size_limit(4096, [&] {
    for (int i = 0; i < 256; ++i) sys_put_file_line(a.c_str(), i, std::string(1000, 'w').c_str());
    clear_error();
    const int flushed = files_flush_line_file();
    sys_raise_error(flushed);
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(slurp(a), "old\r\n");
  EXPECT_EQ(listing().find(".tmp-"), std::string::npos) << listing();
}

// Bytes that cannot all reach the file (here a file-size limit of 4 KiB; the
// captured error stream must stay below it too)
// end the program with error 3 when they are written: at a close, a seek, a
// whole-file command, an open, a read, a started program. At the program's
// end the channels are all closed and the failure recorded.
TEST_F(FilesDeathTest, AShortWriteEndsTheProgramWhenTheBytesReachTheFile) {
  const std::string p = path("limited.txt");
  struct Case {
    const char* command;
    std::function<void()> then;
  } cases[] = {
      {"sys_close_file", [] { sys_close_file(0); }},
      {"sys_seek_file", [] { sys_seek_file(0, 0, 0); }},
      {"sys_read_u8", [] { int32_t v; sys_read_u8(0, v); }},
      {"sys_file_size", [&] { sys_file_size(p.c_str()); }},
      {"sys_open_file", [&] { sys_open_file(1, p.c_str(), 1); }},
      {"sys_get_file_line", [&] { BasicString s; sys_get_file_line(p.c_str(), 0, s); }},
      {"sys_shell_command", [] { double code; sys_shell_command("true", 1, 0, code); }},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          limit_file_size(4096);
          sys_open_file(0, p.c_str(), 0);
          sys_write_text(0, std::string(5000, 'w').c_str());
          c.then();
        },
        ::testing::ExitedWithCode(TMX_EXIT_FATAL_ERROR),
        std::string("TXerror: 3.*fatal error 3: file channel 0: ") + c.command + ": the bytes could not all be written")
        << c.command;
  }
  EXPECT_EXIT(
      {
        limit_file_size(4096);
        sys_open_file(1, path("other.txt").c_str(), 0);
        sys_open_file(0, p.c_str(), 0);
        sys_write_text(0, std::string(5000, 'w').c_str());
        sys_write_text(1, "kept");
        files_close_all();
        std::exit(g_error_state.code);
      },
      ::testing::ExitedWithCode(3), "file channel 0: the program's end: the bytes could not all be written");
  EXPECT_EQ(slurp(path("other.txt")), "kept");
}

// A pipe whose reader has gone is a failed write: error 3 and the orderly
// end, which still writes what the other channels hold.
TEST_F(FilesDeathTest, APipeWithoutAReaderIsAFailedWrite) {
  const std::string other = path("other.txt");
  EXPECT_EXIT(
      {
        sys_open_file(1, other.c_str(), 0);
        sys_write_text(1, "kept");
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        const std::string end = "/proc/self/fd/" + std::to_string(fds[1]);
        if (sys_open_file(0, end.c_str(), -1) != 1) std::abort();
        close(fds[0]);
        close(fds[1]);
        sys_write_line(0, "nobody reads this");
        sys_close_file(0);
      },
      ::testing::ExitedWithCode(TMX_EXIT_FATAL_ERROR), "TXerror: 3.*fatal error 3: file channel 0: sys_close_file: the bytes could not all be written");
  EXPECT_EQ(slurp(other), "kept");
}

// A file replaced by a copy or a line file's write-back keeps its permission
// bits.
TEST_F(Files, ReplacedFilesKeepTheirPermissions) {
  spit(path("source.txt"), "new\r\n");
  for (mode_t mode : {0600, 0640, 0755}) {
    for (const char* how : {"copy", "line file"}) {
      const std::string target = path("target.txt");
      spit(target, "old\r\n");
      ASSERT_EQ(chmod(target.c_str(), mode), 0);
      if (std::string(how) == "copy") {
        sys_copy_file(path("source.txt").c_str(), target.c_str());
      } else {
        sys_put_file_line(target.c_str(), 0, "new");
        files_flush_line_file();
      }
      EXPECT_EQ(slurp(target), "new\r\n") << how;
      struct stat st;
      ASSERT_EQ(stat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, mode) << how;
    }
  }
}
