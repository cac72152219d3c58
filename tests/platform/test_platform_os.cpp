// The system half of the platform layer against its interface: the cases
// hold on every system (POSIX and Windows alike), so a port keeps what the
// engine above relies on - the classic socket error numbers, words reaching
// a started program intact, files replaced in one step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/file_replace.h"
#include "platform/file_system.h"
#include "platform/path_kind.h"
#include "platform/private_temp.h"
#include "platform/process_info.h"
#include "platform/sockets.h"
#include "tests/platform/child_arguments.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

// Used between nonblocking polls, so the retry loops of 200 tries below span about two seconds.
void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Runs this program again with the words after it; gives what it printed
// and its exit code.
std::string run_self(const std::vector<std::string>& words, int* code, const std::string& name = std::string(),
                     const std::string& first_dir = std::string()) {
  // An empty name means this very test program, started by its own full path; a bare name together
  // with first_dir tests the spawner's search beside that folder.
  std::vector<std::string> argv = {name.empty() ? platform_executable_path() : name};
  argv.insert(argv.end(), words.begin(), words.end());
  int out = -1;
  std::string why;
  // out receives the read end of the child's output, and why explains a failed spawn; the EXPECT
  // below prints it.
  const int pid = platform_spawn(argv, &out, &why, first_dir);
  EXPECT_GT(pid, 0) << why;
  std::string text;
  // On a failed spawn *code is left untouched, so callers set it before the call.
  if (pid <= 0) return text;
  // Reading to the end before waiting keeps a child that fills its output pipe from stalling while
  // the parent waits for it to exit.
  platform_read_all(out, text);
  platform_close_fd(out);
  *code = platform_wait_child(pid);
  return text;
}

// A listening socket on a free loopback port.
int listener(int& port) {
  // false asks for a stream socket; datagram_socket passes true.
  const int l = platform_socket_open(false);
  uint32_t address = 0;
  // EXPECT rather than ASSERT because gtest's ASSERT works only in functions returning void; a
  // failure is recorded and the handle is still returned.
  EXPECT_GE(l, 0);
  // The && chain stops at the first failing call; nonblocking mode lets an accept with nothing
  // pending fail at once instead of hanging.
  EXPECT_TRUE(platform_socket_reuse_address(l) && platform_socket_bind(l, kLoopback, 0) &&
              platform_socket_listen(l, 4) && platform_socket_blocking(l, false) &&
              platform_socket_local(l, address, port));
  return l;
}

// The same set-up as listener for a datagram socket, without listen; port receives the
// system-chosen port.
int datagram_socket(int& port) {
  const int s = platform_socket_open(true);
  uint32_t address = 0;
  EXPECT_GE(s, 0);
  EXPECT_TRUE(platform_socket_reuse_address(s) && platform_socket_bind(s, kLoopback, 0) &&
              platform_socket_blocking(s, false) && platform_socket_local(s, address, port));
  return s;
}

// Each test gets a fresh private folder; every name handed out by path() is deleted in TearDown,
// and the folder must then be empty, so a file left behind by the code under test fails the test.
class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The returned name ends in '/', so path() can append a file name directly.
    dir_ = platform_make_private_dir(platform_temp_dir(), "tamblix-platform-test-");
    ASSERT_FALSE(dir_.empty());
    ASSERT_EQ(dir_.back(), '/');
  }
  void TearDown() override {
    // Results are ignored, since some registered names, such as a temporary that was moved over
    // its target, are already gone.
    for (const std::string& p : made_) platform_delete_file(p.c_str());
    EXPECT_TRUE(platform_remove_directory(dir_.c_str())) << "a file was left in " << dir_;
  }
  // Registers the name for deletion before the file exists, so a test that fails midway still
  // cleans up.
  std::string path(const std::string& name) {
    made_.push_back(dir_ + name);
    return made_.back();
  }
  // In a static helper an ASSERT ends only this helper, not the calling test; gtest still records
  // the failure.
  static void write_file(const std::string& p, const std::string& text) {
    const PlatformFile f = platform_file_open(p.c_str(), PlatformOpenMode::write);
    ASSERT_NE(f, kNoPlatformFile) << p;
    ASSERT_TRUE(platform_file_write(f, text.data(), static_cast<int64_t>(text.size())));
    platform_file_close(f);
  }
  // Sizes the buffer from the file size and trims it to what was read; an unopenable file gives
  // the marker "(none)" so comparisons fail readably.
  static std::string read_whole(const std::string& p) {
    const PlatformFile f = platform_file_open(p.c_str(), PlatformOpenMode::read);
    if (f == kNoPlatformFile) return "(none)";
    std::string text(static_cast<size_t>(platform_file_size(f)), '\0');
    const int64_t n = platform_file_read(f, text.data(), static_cast<int64_t>(text.size()));
    platform_file_close(f);
    // A failed read (negative n) leaves an empty string.
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
  }
  // The private folder, ending in '/'.
  std::string dir_;
  // Every path handed out by path() or added by a test, deleted in TearDown.
  std::vector<std::string> made_;
};

}  // namespace

// Each step checks the result and then the error number, which the test expects to be the Winsock
// number on every system: 10035 would block, 10061 refused, 10038 not a socket.
TEST(PlatformSockets, LoopbackStreamAndTheClassicErrorNumbers) {
  int port = 0;
  const int l = listener(port);
  uint32_t peer = 0;
  int peer_port = 0;
  // The listener is nonblocking and nobody has connected yet, so accept fails at once with -1.
  EXPECT_EQ(platform_socket_accept(l, peer, peer_port), -1);
  EXPECT_EQ(platform_socket_error(), 10035) << "nothing to accept: would block";

  const int c = platform_socket_open(false);
  ASSERT_TRUE(platform_socket_blocking(c, false));
  int r = platform_socket_connect(c, kLoopback, port);
  // A result of 1 means the nonblocking connect is still in progress; connect_wait gives 1 once it
  // completes within 5000 ms, folded here into 0 for success.
  if (r == 1) r = platform_socket_connect_wait(c, 5000) == 1 ? 0 : -1;
  ASSERT_EQ(r, 0) << platform_socket_error_text();
  int a = -1;
  // The accept may lag behind the connect; up to 200 tries, 10 ms apart, give it about two
  // seconds.
  for (int i = 0; i < 200 && a < 0; ++i) {
    a = platform_socket_accept(l, peer, peer_port);
    if (a < 0) pause_ms(10);
  }
  ASSERT_GE(a, 0);
  EXPECT_EQ(peer, kLoopback);

  // The fourth argument false, with no address or port, sends on the connected stream; the
  // datagram test passes true and a destination.
  EXPECT_EQ(platform_socket_send(c, "hello", 5, false, 0, 0), 5);
  char buf[64] = {};
  // An accepted connection starts blocking: this receive waits for the bytes.
  EXPECT_EQ(platform_socket_recv(a, buf, sizeof buf, true), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  // ... and a receive told not to wait does not, even so.
  EXPECT_EQ(platform_socket_recv(a, buf, sizeof buf, false), -1);
  EXPECT_EQ(platform_socket_error(), 10035);
  // close_hard gives true for a live socket; the false case is checked at the end with -1.
  EXPECT_TRUE(platform_socket_close_hard(a));
  EXPECT_TRUE(platform_socket_close_hard(c));
  EXPECT_TRUE(platform_socket_close_hard(l));

  // The listener is gone: its port refuses.
  const int refused = platform_socket_open(false);
  // Nonblocking, so the refusal can show in connect's own result or through the wait; either way r
  // must end at -1 with 10061.
  platform_socket_blocking(refused, false);
  r = platform_socket_connect(refused, kLoopback, port);
  if (r == 1) r = platform_socket_connect_wait(refused, 10000);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(platform_socket_error(), 10061) << platform_socket_error_text();
  // The error text is checked only for being non-empty, not for its wording.
  EXPECT_NE(platform_socket_error_text(), "");
  platform_socket_close_hard(refused);

  // A free slot's handle is no socket.
  EXPECT_FALSE(platform_socket_close_hard(-1));
  // The error number is read right after the failing call, before another socket call can change
  // it.
  EXPECT_EQ(platform_socket_error(), 10038);
}

// u receives and sender sends; knowing sender's port lets the test check the source reported with
// each datagram.
TEST(PlatformSockets, DatagramsEmptyTooLongAndAfterAnUnreachablePort) {
  int port = 0, sender_port = 0;
  const int u = datagram_socket(port);
  const int sender = datagram_socket(sender_port);
  char buf[64] = {};
  uint32_t from = 0;
  int from_port = 0;
  bool taken = false;
  // Polls the nonblocking socket up to 200 times, 10 ms apart, retrying only on 10035; a datagram
  // or any other error ends the loop. taken tells whether a datagram was consumed, even when -1
  // comes back.
  auto receive = [&](int64_t room) {
    int64_t n = -1;
    for (int i = 0; i < 200; ++i) {
      n = platform_socket_recv_datagram(u, buf, room, from, from_port, taken);
      if (n >= 0 || platform_socket_error() != 10035) break;
      pause_ms(10);
    }
    return n;
  };

  // A zero-length datagram is a real datagram: the receive gives 0 with taken set, unlike an empty
  // queue, which gives -1 with taken false.
  ASSERT_EQ(platform_socket_send(sender, "", 0, true, kLoopback, port), 0);
  EXPECT_EQ(receive(sizeof buf), 0);
  EXPECT_TRUE(taken) << "an empty datagram has a sender";
  EXPECT_EQ(from_port, sender_port);

  // Longer than the room: taken, dropped, 10040; the next one is whole.
  platform_socket_send(sender, "0123456789", 10, true, kLoopback, port);
  platform_socket_send(sender, "next", 4, true, kLoopback, port);
  // Room for 4 bytes is less than the 10-byte datagram, so it is consumed and lost with 10040 and
  // taken true, while "next" stays queued.
  EXPECT_EQ(receive(4), -1);
  EXPECT_EQ(platform_socket_error(), 10040);
  EXPECT_TRUE(taken);
  EXPECT_EQ(receive(sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "next");
  // The queue is now empty: one immediate receive gives -1 with 10035 and taken false.
  EXPECT_EQ(platform_socket_recv_datagram(u, buf, sizeof buf, from, from_port, taken), -1);
  EXPECT_EQ(platform_socket_error(), 10035);
  EXPECT_FALSE(taken);

  // A datagram to a port nobody holds: the "unreachable" that comes back
  // must not break the socket's next receive.
  int gone_port = 0;
  // Opening and at once closing a socket leaves its port number free, giving a port nobody holds.
  platform_socket_close_hard(datagram_socket(gone_port));
  // Sent from u itself, so any unreachable report comes back to u; the 50 ms pause lets it arrive
  // before u's next receive.
  platform_socket_send(u, "x", 1, true, kLoopback, gone_port);
  pause_ms(50);
  platform_socket_send(sender, "after", 5, true, kLoopback, port);
  EXPECT_EQ(receive(sizeof buf), 5) << platform_socket_error();
  EXPECT_EQ(std::string(buf, 5), "after");
  platform_socket_close_hard(u);
  platform_socket_close_hard(sender);
}

TEST(PlatformProcesses, WordsReachTheChildIntactAndItsExitCodeComesBack) {
  // Words with spaces, an empty word, quotes, backslashes at the end and before a quote, shell
  // characters and non-ASCII UTF-8 bytes: each must survive command-line quoting and reach the
  // child unchanged.
  const std::vector<std::string> words = {"plain",        "a b  c",      "",     "q\"x", "back\\slash\\",
                                          "tail\\\\\"q",  "semi;colon",  "$HOME", "*",   "100%",
                                          "\xC3\xBC\xE2\x82\xAC"};
  std::vector<std::string> argv = {"--print-args"};
  argv.insert(argv.end(), words.begin(), words.end());
  int code = -1;
  std::string expected;
  // The child prints each word in brackets, so an empty word shows as "[]" and lost or merged
  // words change the text; --print-args also exits with 7.
  for (const std::string& w : words) expected += "[" + w + "]";
  EXPECT_EQ(run_self(argv, &code), expected);
  EXPECT_EQ(code, 7);

  // Each exit code, including one above 127, must come back as given.
  for (int wanted : {0, 3, 200}) {
    run_self({"--exit", std::to_string(wanted)}, &code);
    EXPECT_EQ(code, wanted);
  }
  // A bare name is found beside `first_dir` (with the system's program
  // suffix, if it has one, left out).
  const std::string exe = platform_executable_path();
  // Cuts at the last '/', so the test expects platform_executable_path to use forward slashes on
  // every system.
  const size_t cut = exe.rfind('/');
  ASSERT_NE(cut, std::string::npos) << exe;
  std::string bare = exe.substr(cut + 1);
  // Strips ".exe" so the spawner must add the program suffix itself.
  if (bare.size() > 4 && bare.compare(bare.size() - 4, 4, ".exe") == 0) bare.resize(bare.size() - 4);
  // Started by bare name with this program's folder as first_dir, so the output "[x]" shows the
  // search found this program.
  EXPECT_EQ(run_self({"--print-args", "x"}, &code, bare, exe.substr(0, cut + 1)), "[x]");

  std::string why;
  // nullptr for out: no output pipe is wanted, and the failure is reported as -1 with a reason.
  EXPECT_EQ(platform_spawn({"no-such-program-anywhere-42"}, nullptr, &why), -1);
  EXPECT_NE(why, "");
  EXPECT_EQ(platform_wait_child(999999), -1) << "no child of ours";
  // Ten children handed to reap_child_later; the test checks only that each hand-off succeeds.
  for (int i = 0; i < 10; ++i) {
    const int pid = platform_spawn({exe, "--exit", "0"}, nullptr, &why);
    ASSERT_GT(pid, 0) << why;
    EXPECT_TRUE(platform_reap_child_later(pid));
  }
}

TEST(PlatformProcesses, TheEnvironmentForThisProgramAndItsChildren) {
  const std::string name = "TAMBLIX_PLATFORM_TEST_VAR";
  // The value holds spaces, an '=' and non-ASCII UTF-8 bytes, which must survive set, get, the
  // listing and a child's environment.
  const std::string value = "one two=three \xC3\xBC";
  ASSERT_TRUE(platform_set_env(name, value));
  EXPECT_EQ(platform_get_env(name), value);
  // std::getenv sees the value too, so platform_set_env changes the C runtime's own environment.
  ASSERT_NE(std::getenv(name.c_str()), nullptr);
  // The listing is expected as name=value lines, each ending in a newline.
  EXPECT_NE(platform_env_listing().find(name + "=" + value + "\n"), std::string::npos);
  int code = -1;
  // A child started afterwards inherits the variable and prints it.
  EXPECT_EQ(run_self({"--print-env", name}, &code), value);

  ASSERT_TRUE(platform_unset_env(name));
  // A second unset of a variable already gone must still give true.
  EXPECT_TRUE(platform_unset_env(name)) << "removing what is not set is no failure";
  EXPECT_EQ(platform_get_env(name), "");
  EXPECT_EQ(std::getenv(name.c_str()), nullptr);
  EXPECT_EQ(platform_env_listing().find(name), std::string::npos);
  // The child prints "(unset)" for a missing or empty value.
  EXPECT_EQ(run_self({"--print-env", name}, &code), "(unset)");
}

TEST_F(PlatformFiles, WriteSeekAppendAndNewFiles) {
  // A space and non-ASCII UTF-8 bytes in the name check that paths pass through unchanged.
  const std::string p = path("data file \xC3\xBC.txt");
  write_file(p, "hello\nworld");
  PlatformFile f = platform_file_open(p.c_str(), PlatformOpenMode::write);  // emptied
  ASSERT_NE(f, kNoPlatformFile);
  EXPECT_EQ(platform_file_size(f), 0);
  ASSERT_TRUE(platform_file_write(f, "12345", 5));
  // A write-mode handle also reads: after seeking to 1, a read asking for 16 bytes gives the 4
  // left of the 5 written.
  EXPECT_TRUE(platform_file_seek(f, 1));
  char buf[16] = {};
  EXPECT_EQ(platform_file_read(f, buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "2345");
  platform_file_close(f);
  // Append mode opens without truncating; seeking to the size places the write at the end, so "67"
  // follows "12345".
  f = platform_file_open(p.c_str(), PlatformOpenMode::append);
  ASSERT_TRUE(platform_file_seek(f, platform_file_size(f)));
  ASSERT_TRUE(platform_file_write(f, "67", 2));
  platform_file_close(f);
  EXPECT_EQ(read_whole(p), "1234567");
  f = platform_file_open(p.c_str(), PlatformOpenMode::read);
  EXPECT_FALSE(platform_file_write(f, "x", 1)) << "opened for reading";
  platform_file_close(f);
  // A folder must not open as a file.
  EXPECT_EQ(platform_file_open(dir_.c_str(), PlatformOpenMode::read), kNoPlatformFile) << "a folder";
  EXPECT_EQ(platform_file_open((dir_ + "none").c_str(), PlatformOpenMode::read), kNoPlatformFile);

  const std::string fresh = path("new.bin");
  // create_new_file fails whenever the name already exists, whether it made the file itself or
  // write_file did.
  f = platform_create_new_file(fresh.c_str());
  ASSERT_NE(f, kNoPlatformFile);
  platform_file_close(f);
  EXPECT_EQ(platform_create_new_file(fresh.c_str()), kNoPlatformFile) << "the name is taken";
  EXPECT_EQ(platform_create_new_file(p.c_str()), kNoPlatformFile);

  EXPECT_EQ(platform_path_kind(p.c_str()), PlatformPathKind::regular);
  EXPECT_EQ(platform_path_kind(dir_.c_str()), PlatformPathKind::directory);
  EXPECT_EQ(platform_path_kind((dir_ + "none").c_str()), PlatformPathKind::missing);
  EXPECT_TRUE(platform_is_file(p.c_str()));
  EXPECT_TRUE(platform_is_directory(dir_.c_str()));
  // A plain file is not a link.
  EXPECT_FALSE(platform_is_link(p.c_str()));
}

TEST_F(PlatformFiles, ReplacedInOneStepAndKnownByIdentity) {
  const std::string target = path("target.txt");
  write_file(target, "old");
  PlatformFileInfo before;
  ASSERT_TRUE(platform_file_info(target.c_str(), before));
  EXPECT_EQ(before.size, 3);
  EXPECT_FALSE(before.is_directory);
  PlatformFile f = platform_file_open(target.c_str(), PlatformOpenMode::read);
  uint64_t device = 0, inode = 0;
  // The identity taken from an open handle must equal the device and inode from the path-based
  // info.
  ASSERT_TRUE(platform_file_identity(f, device, inode));
  platform_file_close(f);
  EXPECT_TRUE(device == before.device && inode == before.inode);

  // The real path names the same file.
  const std::string real = platform_real_path(target.c_str());
  PlatformFileInfo again;
  ASSERT_TRUE(platform_file_info(real.c_str(), again)) << real;
  EXPECT_TRUE(again.device == before.device && again.inode == before.inode) << real;
  // A missing path has no real path and gives an empty string.
  EXPECT_EQ(platform_real_path((dir_ + "none").c_str()), "");

  std::string temp;
  // create_beside makes a new file in the target's folder and returns its name in temp;
  // registering it in made_ lets TearDown remove it if the replace fails.
  f = platform_create_beside(target.c_str(), temp);
  ASSERT_NE(f, kNoPlatformFile);
  made_.push_back(temp);
  EXPECT_EQ(temp.substr(0, dir_.size()), dir_) << "beside the target";
  // The new file takes the target's permissions before it replaces it.
  EXPECT_TRUE(platform_copy_permissions(target.c_str(), f));
  ASSERT_TRUE(platform_file_write(f, "new contents", 12));
  // Flushed before the replace so the new contents are written when the name switches over.
  EXPECT_TRUE(platform_file_flush(f));
  platform_file_close(f);
  // After the replace the temporary name is gone: the file was moved over the target, not copied.
  ASSERT_TRUE(platform_replace_file(temp.c_str(), target.c_str()));
  EXPECT_FALSE(platform_is_file(temp.c_str()));
  EXPECT_EQ(read_whole(target), "new contents");
  PlatformFileInfo after;
  ASSERT_TRUE(platform_file_info(target.c_str(), after));
  EXPECT_EQ(after.size, 12);
  // A different identity shows the target was replaced by the temporary file rather than rewritten
  // in place.
  EXPECT_FALSE(after.device == before.device && after.inode == before.inode) << "a new file took the old one's place";
  // fields receives the broken-down local time; the checks read year, month and day from the first
  // three.
  int fields[6] = {};
  ASSERT_TRUE(platform_local_time(after.modified, fields));
  // A year of at least 2020 shows the modification time was really converted rather than left at
  // zero.
  EXPECT_GE(fields[0], 2020);
  EXPECT_TRUE(fields[1] >= 1 && fields[1] <= 12 && fields[2] >= 1 && fields[2] <= 31);

  // The exclusive append: a second writer holding the file makes it fail.
  const std::string log = path("log.txt");
  // Each call appends, creating the file on the first; the two writes land in order.
  ASSERT_TRUE(platform_append_exclusive(log.c_str(), "one\n", 4));
  EXPECT_TRUE(platform_append_exclusive(log.c_str(), "two\n", 4));
  EXPECT_EQ(read_whole(log), "one\ntwo\n");
}

// The same program is both the test runner and the child the process tests start; a leading flag
// picks a child mode, anything else runs the tests.
int main(int argc, char** argv) {
  // test_child_arguments may ignore argv and reread the command line, so the child's words are
  // taken from it, not from argv.
  const std::vector<std::string> args = test_child_arguments(argc, argv);
  if (args.size() >= 2 && args[1] == "--print-args") {
    std::string out;
    for (size_t i = 2; i < args.size(); ++i) out += "[" + args[i] + "]";
    // fwrite with an explicit size writes the bytes as they are, with no newline added.
    std::fwrite(out.data(), 1, out.size(), stdout);
    // 7 differs from 0, so the test can tell the child's own exit code came back.
    return 7;
  }
  // --exit N returns N; atoi gives 0 for text that is no number.
  if (args.size() == 3 && args[1] == "--exit") return std::atoi(args[2].c_str());
  if (args.size() == 3 && args[1] == "--print-env") {
    const std::string v = platform_get_env(args[2]);
    // A missing or empty variable prints "(unset)", matching what the environment test expects.
    std::fputs(v.empty() ? "(unset)" : v.c_str(), stdout);
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
