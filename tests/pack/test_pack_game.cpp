// skorvane-packed, the game linked with the static engine and its media
// packed onto it, is one file: no path into the build tree, no engine library
// to load. Run alone in an
// empty directory under a private virtual display, it plays its demo replay
// to the end as the normal game does, extracts its music into a directory of
// its own under TMPDIR and leaves nothing there; two copies run at once; a
// damaged archive never crashes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archive.h"
#include "json_lite.h"
#include "tests/common/private_display.h"
#include "tests/common/read_file.h"
#include "tests/common/test_os.h"
#include "tests/pack/pack_game_os.h"

namespace fs = std::filesystem;

namespace {

const ::testing::Environment* const kXServer =
    ::testing::AddGlobalTestEnvironment(new PrivateDisplay("800x600x24"));

// A program file: readable and runnable by all, written by its owner.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  std::error_code ec;
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec, ec);
}

// Scratch directories, removed at the end when every test passed (kept to
// look at otherwise).
std::vector<std::string>& scratch_dirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

class ScratchCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    if (!::testing::UnitTest::GetInstance()->Passed()) return;
    for (const std::string& d : scratch_dirs()) testos::remove_tree(d);
  }
};
const ::testing::Environment* const kCleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup());

std::string scratch_dir() {
  const std::string dir = testos::make_temp_dir("skorvane_pack_");
  if (!dir.empty()) {
    scratch_dirs().push_back(dir);
    return dir;
  }
  ADD_FAILURE() << "cannot make a scratch directory in the temporary folder";
  return "/nonexistent/skorvane_pack";
}

// Names in a directory.
std::set<std::string> list_dir(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

// Text output with its line ends as "\n" (Windows programs write "\r\n").
std::string plain_lines(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

// The name of a program file on this system: "skorvane-damaged" gets the
// suffix the packed game has (".exe" on Windows).
std::string program_name(const std::string& base) {
  const std::string packed = SKORVANE_PACKED_NAME;
  return base + packed.substr(std::strlen("skorvane-packed"));
}

// A game started in the background in `dir` with TMPDIR (TMP and TEMP on
// Windows) `tmp`, its output in out.txt and its state in state.json there.
std::future<int> launch(const std::string& exe, const std::string& dir, const std::string& tmp,
                        std::vector<std::string> args) {
  std::vector<std::string> argv{exe};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"--state-out", dir + "/state.json"});
  testos::RunOptions options;
  options.cwd = dir;
  options.env = {{"TMPDIR", tmp}, {"TMP", tmp}, {"TEMP", tmp}, {"SDL_AUDIODRIVER", "dummy"},
                 {"TAMBLIX_NO_DIALOGS", "1"}};
  options.output_file = dir + "/out.txt";
  return std::async(std::launch::async, [argv, options] { return testos::run(argv, options); });
}

// The game copied alone into a fresh directory, with a TMPDIR of its own
// (unless one is given) by place(), started in the background by start().
// Games started together are all placed first: on Windows a program started
// while another's file is still open for writing inherits that handle, and
// the other then cannot start (its file is in use).
struct Game {
  std::string dir, tmp, exe;
  std::vector<std::string> args;
  std::future<int> running_;
  int exit_code = -1;
  std::string out, log, state_text;
  Json state;

  void place(const std::string& program, const std::string& bytes, const std::vector<std::string>& game_args,
             const std::string& shared_tmp = "") {
    args = game_args;
    dir = scratch_dir();
    tmp = shared_tmp;
    if (tmp.empty()) {
      tmp = dir + "/tmp";
      fs::create_directory(tmp);
    }
    exe = dir + "/" + program;
    write_file(exe, bytes);
  }
  void start() { running_ = launch(exe, dir, tmp, args); }
  bool running() {
    if (!running_.valid()) return false;
    if (running_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
    finished(running_.get());
    return false;
  }
  void wait() {
    if (running_.valid()) finished(running_.get());
  }
  void finished(int code) {
    exit_code = code;
    out = plain_lines(read_file(dir + "/out.txt"));
    log = plain_lines(read_file(tmp + "/ErrorLog.txt"));
    state_text = read_file(dir + "/state.json");
    try {
      state = Json::parse(state_text);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "state file: " << e.what() << "\n" << out;
    }
  }
};

void expect_clean_end(const Game& g) {
  EXPECT_EQ(0, g.exit_code) << g.out;
  EXPECT_NE(std::string::npos, g.out.find("exit\n")) << g.out;
  EXPECT_NE(std::string::npos, g.log.find("tmx is shut down\n")) << g.log;
}

// Watches TMPDIR while a game runs: the files seen inside its
// subdirectories, as "subdir/file", and whether each subdirectory was
// private (mode 0700 where folders have modes).
struct TempWatch {
  std::set<std::string> seen;
  bool all_private = true;
  void look(const std::string& tmp) {
    for (const std::string& sub : list_dir(tmp)) {
      const std::string p = tmp + "/" + sub;
      std::error_code ec;
      if (!fs::is_directory(fs::symlink_status(p, ec))) continue;
      if (const std::optional<bool> mine = private_dir(p); mine && !*mine) all_private = false;
      for (const std::string& f : list_dir(p)) seen.insert(sub + "/" + f);
    }
  }
  // Music extracted under the engine's naming rule inside a directory of the
  // process's own.
  size_t music_dirs() const {
    std::set<std::string> dirs;
    for (const std::string& s : seen) {
      const size_t slash = s.find('/');
      const std::string sub = s.substr(0, slash), file = s.substr(slash + 1);
      if (sub.rfind("tamblix-", 0) == 0 && file.size() == 14 && file.rfind("kpx", 0) == 0 &&
          file.substr(5) == "music.mp3")
        dirs.insert(sub);
    }
    return dirs.size();
  }
};


// A short run that starts a game (and its music) and ends after `frames`.
const std::vector<std::string> start_run(const std::string& dir, int frames) {
  write_file(dir + "/start.txt", "99\n10 57\n11\n");
  return {"--replay", dir + "/start.txt", "--fast", "--frames", std::to_string(frames)};
}

}  // namespace

// The packed game alone plays the demo replay it carries to the "PLOT TWIST"
// screen and ends in the same state as the normal game beside its Media/
// folder; meanwhile its music comes from a private directory in its TMPDIR,
// which it leaves empty but for the error log.
TEST(PackedGame, PlaysTheDemoReplayAloneLikeTheNormalGame) {
  const std::vector<std::string> args = {"--replay", "demo-replay.txt", "--fast", "--frames", "3200"};
  Game packed, normal;
  packed.place(SKORVANE_PACKED_NAME, packed_bytes(), args);
  packed.start();
  // The normal game in its build directory, its Media/ beside it.
  const std::string normal_dir = scratch_dir();
  normal.dir = normal_dir;
  normal.tmp = normal_dir;
  normal.running_ = launch(testos::native_path(SKORVANE_EXE), normal_dir, normal_dir,
                           {"--replay", testos::native_path(SKORVANE_MEDIA "/demo-replay.txt"), "--fast", "--frames",
                            "3200"});
  TempWatch watch;
  while (packed.running()) {
    watch.look(packed.tmp);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  normal.wait();

  expect_clean_end(packed);
  expect_clean_end(normal);
  const std::set<std::string> beside = {SKORVANE_PACKED_NAME, "tmp", "out.txt", "state.json"};
  EXPECT_EQ(beside, list_dir(packed.dir)) << "the packed game needs no file beside it";
  ASSERT_EQ(1001, packed.state["game_state"].num()) << packed.out;
  EXPECT_EQ(40, packed.state["end_lives"].num());
  EXPECT_FALSE(packed.state_text.empty());
  EXPECT_EQ(normal.state_text, packed.state_text);

  EXPECT_EQ(1u, watch.music_dirs()) << ::testing::PrintToString(watch.seen);
  EXPECT_TRUE(watch.all_private);
  EXPECT_EQ(std::set<std::string>{"ErrorLog.txt"}, list_dir(packed.tmp));
}

// Two copies of the packed game at once, one TMPDIR: each plays its music
// from a directory of its own, neither deletes the other's file.
TEST(PackedGame, TwoCopiesAtOnceBothPlayMusic) {
  const std::string tmp = scratch_dir();
  Game a, b;
  const std::string script_dir = scratch_dir();
  const std::vector<std::string> args = start_run(script_dir, 240);
  a.place(SKORVANE_PACKED_NAME, packed_bytes(), args, tmp);
  b.place(SKORVANE_PACKED_NAME, packed_bytes(), args, tmp);
  a.start();
  b.start();
  TempWatch watch;
  while (a.running() | b.running()) {
    watch.look(tmp);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const Game* g : {&a, &b}) {
    expect_clean_end(*g);
    EXPECT_EQ(1, g->state["engine"]["music_playing"].num()) << g->out;
    EXPECT_EQ(1, g->state["game_state"].num());
  }
  EXPECT_EQ(2u, watch.music_dirs()) << ::testing::PrintToString(watch.seen);
  EXPECT_EQ(std::set<std::string>{"ErrorLog.txt"}, list_dir(tmp));
}

// Damaged archives on the packed game: it starts, runs and ends cleanly
// without (some of) its media, and leaves nothing in TMPDIR.
TEST(PackedGame, DamagedArchivesNeverCrashIt) {
  const std::string& good = packed_bytes();
  pack::Archive arc;
  std::string error;
  ASSERT_EQ(pack::Found::ok, pack::read_archive(good, arc, error)) << error;
  const int64_t size = static_cast<int64_t>(good.size());
  auto put_i32 = [](std::string& s, int64_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(at + i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  };
  // Every directory record: (position of P, position of S).
  std::vector<std::pair<int64_t, int64_t>> records;
  int64_t at = arc.dir_pos;
  for (const pack::Entry& e : arc.entries) {
    at += 1 + static_cast<int64_t>(e.name.size());
    records.emplace_back(at, at + 4);
    at += 8;
  }
  struct Case {
    std::string what, bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated in the middle of the archive", good.substr(0, static_cast<size_t>(size - 600000))});
  cases.push_back({"truncated by one byte", good.substr(0, static_cast<size_t>(size - 1))});
  std::string b = good;
  put_i32(b, size - 4, INT32_MIN);
  cases.push_back({"directory before the start of the file", b});
  b = good;
  put_i32(b, size - 4, static_cast<int32_t>(size - 8));
  cases.push_back({"directory at the trailer", b});
  b = good;
  for (auto [p, s] : records) put_i32(b, s, INT32_MAX);
  cases.push_back({"stored sizes past the end", b});
  b = good;
  for (auto [p, s] : records) put_i32(b, p, static_cast<int32_t>(-size - 100));
  cases.push_back({"data positions outside the file", b});
  b = good;
  for (const pack::Entry& e : arc.entries) put_i32(b, e.data_pos, INT32_MAX);
  cases.push_back({"unpacked sizes far too large", b});
  b = good;
  for (const pack::Entry& e : arc.entries) put_i32(b, e.data_pos, e.unpacked > 1 ? e.unpacked / 2 : 0);
  cases.push_back({"unpacked sizes too small", b});
  b = good;
  for (const pack::Entry& e : arc.entries) {
    for (int64_t i = e.data_pos + 4; i < e.data_pos + e.stored; i += 7) b[static_cast<size_t>(i)] ^= 0x5A;
  }
  cases.push_back({"streams garbled", b});

  // Two at a time: the machine has few cores.
  for (size_t i = 0; i < cases.size(); i += 2) {
    std::vector<Game> games(std::min<size_t>(2, cases.size() - i));
    for (size_t k = 0; k < games.size(); ++k) {
      const std::string script_dir = scratch_dir();
      games[k].place(program_name("skorvane-damaged"), cases[i + k].bytes, start_run(script_dir, 60));
    }
    for (Game& g : games) g.start();
    for (size_t k = 0; k < games.size(); ++k) {
      SCOPED_TRACE(cases[i + k].what);
      games[k].wait();
      expect_clean_end(games[k]);
      EXPECT_EQ(60, games[k].state["engine"]["frames"].num());
      EXPECT_EQ(std::set<std::string>{"ErrorLog.txt"}, list_dir(games[k].tmp));
    }
  }
}
