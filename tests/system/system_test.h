// The system command tests' scratch folder, shared by the files of every
// system.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/common/test_os.h"

class SystemCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // A death test in a process of its own (Windows) finds its parent's folder.
    dir_ = testos::test_scratch_dir("tamblix-system-test-");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { testos::remove_tree(dir_); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};
