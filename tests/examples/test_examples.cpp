// Runs one example program, built against the installed engine, under a
// private virtual display and checks what it showed:
//
//   test_examples --example NAME --source EXAMPLES_DIR --build EXAMPLES_BUILD_DIR
//                 --out SCRATCH_DIR --compare COMPARE_TOOL
//
// The program replays EXAMPLES_DIR/NAME/replay.txt with
//   --fast --frames 60 --screenshot <out>/NAME.png --state-out <out>/state.json
// followed by the words of NAME/test.txt when there is one (a later --frames
// wins), must exit with 0, its last frame must equal the picture NAME/NAME.png
// (99.5 % of the pixels within +-2 on every channel) and, when NAME/expect.json
// exists, the state file must hold the same JSON values.
//
// An example whose test needs more (two runs, a file written and read back)
// has a script NAME/test.sh instead, run with bash in an empty scratch folder
// that is its working folder, with DISPLAY set and these variables:
//   EXAMPLE_EXE      the program
//   EXAMPLE_SRC      the example's source folder (replay.txt, NAME.png, ...)
//   EXAMPLE_OUT      the scratch folder
//   EXAMPLE_PICTURE  the committed picture NAME.png
//   EXAMPLE_COMPARE  the picture check: "$EXAMPLE_COMPARE got.png want.png [diff.png]"
//                    exits 0 when the pictures match
//   EXAMPLE_UPDATE   1 when the pictures are to be taken anew (see below)
//   EXAMPLE_STATE_CHECK  the state check: python3 "$EXAMPLE_STATE_CHECK" state.json '{"name": value}'
//                    (tests/examples/state_has.py)
// and must exit with 0.
//
// TAMBLIX_UPDATE_EXAMPLE_PICTURES=1 takes the pictures anew: the screenshot
// replaces NAME/NAME.png and the state replaces an existing NAME/expect.json
// (the run itself must still succeed). Look at the new pictures before
// committing them.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "picture_compare.h"
#include "tests/common/private_display.h"
#include "tests/common/read_file.h"
#include "tests/e2e/json_lite.h"

namespace {

struct Paths {
  std::string name, source, build, out, compare;
} g_paths;

const ::testing::Environment* const kXServer = ::testing::AddGlobalTestEnvironment(new PrivateDisplay("1280x1024x24"));

// Frames of a run when the example's test.txt does not say otherwise.
constexpr const char* kDefaultFrames = "60";
// A run that has not ended by then hangs: it is killed and fails.
constexpr int kRunLimitSeconds = 240;

bool exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

bool update_mode() {
  const char* v = std::getenv("TAMBLIX_UPDATE_EXAMPLE_PICTURES");
  return v && *v && std::string(v) != "0";
}

// The words of test.txt; '#' starts a comment line.
std::vector<std::string> extra_words(const std::string& path) {
  std::vector<std::string> words;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    for (std::string w; ls >> w;) words.push_back(w);
  }
  return words;
}

struct ProgramRun {
  int exit_code = -1;  // -1: killed or ended by a signal
  bool timed_out = false;
  std::string output;  // standard output and error
};

// Runs argv in `cwd` with `env` added, its output going to `log`.
ProgramRun run(const std::vector<std::string>& argv, const std::string& cwd,
               const std::vector<std::pair<std::string, std::string>>& env, const std::string& log) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TAMBLIX_NO_DIALOGS", "1", 1);
    setenv("TMPDIR", cwd.c_str(), 1);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    if (!std::freopen(log.c_str(), "w", stdout) || dup2(1, 2) < 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  ProgramRun r;
  if (pid < 0) return r;
  int status = 0;
  bool done = false;
  for (int i = 0; i < kRunLimitSeconds * 20 && !done; ++i) {
    done = waitpid(pid, &status, WNOHANG) == pid;
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!done) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    r.timed_out = true;
  } else if (WIFEXITED(status)) {
    r.exit_code = WEXITSTATUS(status);
  }
  r.output = read_file(log);
  return r;
}

// The first place where two JSON values differ ("" when they are equal).
std::string json_difference(const Json& got, const Json& want, const std::string& where) {
  if (got.kind != want.kind) return where + ": a different kind of value";
  switch (want.kind) {
    case Json::Null:
      return "";
    case Json::Bool:
      return got.boolean == want.boolean ? "" : where + ": " + (got.boolean ? "true" : "false");
    case Json::Number:
      return got.number == want.number
                 ? ""
                 : where + ": " + std::to_string(got.number) + ", expected " + std::to_string(want.number);
    case Json::String:
      return got.text == want.text ? "" : where + ": \"" + got.text + "\", expected \"" + want.text + "\"";
    case Json::Array:
      if (got.items.size() != want.items.size()) return where + ": " + std::to_string(got.items.size()) + " items";
      for (size_t i = 0; i < want.items.size(); ++i) {
        std::string d = json_difference(got.items[i], want.items[i], where + "[" + std::to_string(i) + "]");
        if (!d.empty()) return d;
      }
      return "";
    case Json::Object:
      for (const auto& [key, value] : want.members)
        if (!got.has(key)) return where + "." + key + ": missing";
      for (const auto& [key, value] : got.members) {
        if (!want.has(key)) return where + "." + key + ": not expected";
        std::string d = json_difference(value, want[key], where + "." + key);
        if (!d.empty()) return d;
      }
      return "";
  }
  return "";
}

void copy_file(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

TEST(Example, RunsItsReplayAndShowsItsPicture) {
  const std::string& name = g_paths.name;
  ASSERT_FALSE(name.empty()) << "no --example given";
  const std::string src = g_paths.source + "/" + name;
  const std::string exe = g_paths.build + "/" + name + "/" + name;
  const std::string out = g_paths.out + "/" + name;
  const std::string picture = src + "/" + name + ".png";
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  ASSERT_TRUE(exists(exe)) << "the example was not built: " << exe;

  if (exists(src + "/test.sh")) {
    const ProgramRun r = run({"bash", src + "/test.sh"}, out,
                             {{"EXAMPLE_EXE", exe},
                              {"EXAMPLE_SRC", src},
                              {"EXAMPLE_OUT", out},
                              {"EXAMPLE_PICTURE", picture},
                              {"EXAMPLE_COMPARE", g_paths.compare},
                              {"EXAMPLE_UPDATE", update_mode() ? "1" : "0"},
                              {"EXAMPLE_STATE_CHECK", STATE_CHECK_SCRIPT}},
                             out + "/test-output.txt");
    EXPECT_FALSE(r.timed_out) << "test.sh did not end within " << kRunLimitSeconds << " s\n" << r.output;
    EXPECT_EQ(r.exit_code, 0) << "test.sh failed:\n" << r.output;
    return;
  }

  const std::string shot = out + "/" + name + ".png";
  const std::string state = out + "/state.json";
  std::vector<std::string> argv = {exe,  "--fast",      "--frames", kDefaultFrames, "--screenshot",
                                   shot, "--state-out", state};
  if (exists(src + "/replay.txt")) argv.insert(argv.begin() + 1, {"--replay", src + "/replay.txt"});
  for (const std::string& w : extra_words(src + "/test.txt")) argv.push_back(w);
  std::string command;
  for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;

  const ProgramRun r = run(argv, out, {}, out + "/output.txt");
  ASSERT_FALSE(r.timed_out) << command << "\ndid not end within " << kRunLimitSeconds << " s\n" << r.output;
  ASSERT_EQ(r.exit_code, 0) << command << "\n" << r.output;

  if (update_mode()) {
    copy_file(shot, picture);
    std::printf("took the picture anew: %s\n", picture.c_str());
    if (exists(src + "/expect.json")) {
      copy_file(state, src + "/expect.json");
      std::printf("took the state anew: %s/expect.json\n", src.c_str());
    }
    return;
  }

  Picture got, want;
  std::string error;
  ASSERT_TRUE(picture_read(shot, got, error)) << error << "\n" << r.output;
  ASSERT_TRUE(picture_read(picture, want, error))
      << error << "\n(TAMBLIX_UPDATE_EXAMPLE_PICTURES=1 takes the picture; the run's is " << shot << ")";
  std::string report;
  if (!pictures_match(got, want, report)) {
    const std::string diff = out + "/" + name + "-difference.png";
    picture_write_difference(diff, got, want);
    ADD_FAILURE() << "the last frame " << shot << " is not the picture " << picture << ": " << report
                  << "\ndifferences in red: " << diff << "\n"
                  << command;
  }

  if (exists(src + "/expect.json")) {
    const std::string got_text = read_file(state), want_text = read_file(src + "/expect.json");
    try {
      const std::string d = json_difference(Json::parse(got_text), Json::parse(want_text), "state");
      EXPECT_EQ(d, "") << "the state " << state << " differs from " << src << "/expect.json\n" << got_text;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "a state that is not JSON: " << e.what() << "\n" << got_text << "\nexpected:\n" << want_text;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--example")
      g_paths.name = value;
    else if (key == "--source")
      g_paths.source = value;
    else if (key == "--build")
      g_paths.build = value;
    else if (key == "--out")
      g_paths.out = value;
    else if (key == "--compare")
      g_paths.compare = value;
    else {
      std::fprintf(stderr, "unknown argument %s\n", key.c_str());
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
