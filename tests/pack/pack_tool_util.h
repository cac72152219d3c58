// What the packer's tests share: running the tool, data to pack, archives
// written by hand, a test folder with an input folder "in".
#pragma once
#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "archive.h"
#include "runtime/runtime_state.h"
#include "runtime/virtual_file.h"
#include "tests/common/test_os.h"
#include "tests/runtime/rt_test_util.h"

namespace packtest {

struct Result {
  int code = -1;
  std::string out;  // standard output and error
  bool timed_out = false;  // ended by the time limit of a bounded run
};

// Splits a command line as a POSIX shell splits words: blanks separate
// words, '...' quotes (the tests quote every path that could hold a blank).
inline std::vector<std::string> shell_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '\'') quoted = false; else word += c;
    } else if (c == '\'') {
      quoted = in_word = true;
    } else if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// Runs the tool with `args` (quoted as for a POSIX shell by the caller) and
// waits for it; its standard output and error, line ends as "\n". (The
// test's own time limit bounds a tool that would never end.)
inline Result run(const std::string& args, const std::string& dir) {
  std::vector<std::string> argv = shell_words(args);
  argv.insert(argv.begin(), testos::native_path(PACK_EXE));
  testos::RunOptions options;
  options.output_file = dir + "/pack.out";
  const int code = testos::run(argv, options);
  std::string out = rt_read_file(options.output_file), plain;
  for (size_t i = 0; i < out.size(); ++i)
    if (!(out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')) plain += out[i];
  return {code, plain, false};
}

inline std::string random_bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// Text of a few hundred short words: compresses, but not trivially.
inline std::string wordy_text(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> words;
  for (int i = 0; i < 400; ++i) {
    std::string w;
    for (int k = 2 + static_cast<int>(rng() % 8); k > 0; --k) w += static_cast<char>('a' + rng() % 12);
    words.push_back(w + " ");
  }
  std::string s;
  s.reserve(n + 16);
  while (s.size() < n) s += words[rng() % words.size()];
  s.resize(n);
  return s;
}

inline std::string unpack(const std::string& stream, size_t expected) {
  std::string out(expected + 1, '\0');
  lzo_uint n = out.size();
  const int rc = lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(stream.data()), stream.size(),
                                       reinterpret_cast<unsigned char*>(out.data()), &n, nullptr);
  if (rc != LZO_E_OK) return "<lzo error " + std::to_string(rc) + ">";
  out.resize(n);
  return out;
}

// The names in a folder, sorted.
inline std::vector<std::string> folder(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// An archive holding `entries` (name, data) as they are, appended to `program`:
// what a hostile or careless packer could write.
inline void write_archive(const std::string& file, const std::string& program,
                   const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<pack::PackedFile> files;
  for (const auto& [name, data] : entries) {
    pack::PackedFile f;
    f.name = name;
    f.stream = pack::lzo_literal_stream(data);
    f.unpacked = static_cast<int32_t>(data.size());
    files.push_back(f);
  }
  std::string tail, error;
  ASSERT_TRUE(pack::build_archive(files, tail, error)) << error;
  rt_write_file(file, program + tail);
}

inline std::string read_vf(const std::string& name) {
  VirtualFile f;
  if (!f.open_read(name.c_str())) return "<unopenable>";
  std::string s(static_cast<size_t>(f.size), '\0');
  if (f.size > 0 && !f.read(s.data(), f.size)) return "<unreadable>";
  return s;
}

class PackTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(std::filesystem::create_directory(path("in")));
    // A stand-in for a program: the archive goes after whatever it holds.
    exe_ = "\x7f" "ELF program bytes " + random_bytes(5000, 1);
    rt_write_file(path("prog"), exe_);
  }
  void TearDown() override {
    runtime_release_resolvers();
    TempDirTest::TearDown();
  }
  void put(const std::string& name, const std::string& data) { rt_write_file(path("in/" + name), data); }
  std::string dir() const { return dir_; }
  std::string exe_;
};

// Whether the owner may run the file: nothing where files carry no such
// permission (Windows). Per system in tests/pack/<system>/.
std::optional<bool> owner_may_execute(const std::string& path);

}  // namespace packtest
