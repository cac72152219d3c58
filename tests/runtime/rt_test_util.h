// Helpers for the runtime tests: a private temporary directory per test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/test_os.h"

inline std::string rt_make_temp_dir() { return testos::test_scratch_dir("rt_test_"); }

inline void rt_remove_tree(const std::string& dir) {
  // Refuses names shorter than 8 characters, so an empty or near-root name from a failed set-up
  // never reaches the recursive removal.
  if (dir.size() < 8) return;
  testos::remove_tree(dir);
}

inline std::string rt_read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void rt_write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A temporary directory that also serves as TMPDIR while the test runs.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = rt_make_temp_dir();
    ASSERT_FALSE(dir_.empty());
    // Pointing TMPDIR here keeps temporary files made by the runtime inside the test folder,
    // removed with it.
    testos::set_temp_dir_env(dir_);
    std::error_code ec;
    // The current folder is saved because tests may change it; TearDown restores it before
    // removing the tree.
    old_cwd_ = std::filesystem::current_path(ec);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(old_cwd_, ec);
    testos::set_temp_dir_env("");
    rt_remove_tree(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
  std::filesystem::path old_cwd_;
};
