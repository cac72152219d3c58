// The file tests' fixture: a scratch directory of the test's own, the
// program's end closing the channels as the engine's teardown does.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/program_end.h"
#include "files/files.h"
#include "tamblix.h"
#include "tests/common/test_os.h"

// One fixture for the test files of this program (test_files.cpp and, on
// POSIX, test_files_posix.cpp): defined once, at global scope.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testos::test_scratch_dir("tamblix-files-test-");
    ASSERT_FALSE(dir_.empty());
    core_debug_channel_override(1);  // fatal errors say their code on stderr
    // The program's end closes the channels as the engine's teardown does.
    core_program_end_install(&files_close_all);
    clear_error();
  }
  void TearDown() override {
    files_close_all();
    core_program_end_install(nullptr);
    core_debug_channel_override(-1);
    testos::remove_tree(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Names in the directory (the scratch files a failed write could leave).
  std::string listing() const {
    std::string names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec))
      names += e.path().filename().string() + " ";
    return names;
  }
  std::string dir_;
};

using FilesDeathTest = Files;
