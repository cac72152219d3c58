// Shared set-up for the language runtime tests: a private temporary
// directory (TMPDIR) so that error logs of death tests never collide with
// other test programs running at the same time.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/program_end.h"
#include "tamblix/errors.h"
#include "tests/common/test_os.h"

class LangTempDir : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = testos::test_scratch_dir("tmx_lang_");
    ASSERT_FALSE(dir_.empty());
    testos::set_temp_dir_env(dir_);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  void TearDown() override {
    testos::remove_tree(dir_);
  }

 private:
  std::string dir_;
};

inline const bool kLangTempDirRegistered = [] {
  ::testing::AddGlobalTestEnvironment(new LangTempDir);
  return true;
}();

// Runs statement in a death test with the debugger channel on, so that the
// error code line ("TXerror: 9") reaches standard error.
#define EXPECT_FATAL(statement, regex)  \
  EXPECT_EXIT(                          \
      {                                 \
        core_debug_channel_override(1); \
        statement;                      \
      },                                \
      ::testing::ExitedWithCode(TMX_EXIT_FATAL_ERROR), regex)
