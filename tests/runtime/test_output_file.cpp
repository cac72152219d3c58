// The outputs of the run options (screenshot, recording, state) are written
// beside their target and renamed over it only when complete: a failure at
// any step leaves what was there as it was, and a target that is not a
// regular file is refused without being touched. The cases every system
// shares; test_output_file_posix.cpp has those of pipes, links, devices,
// permission bits and file-size limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/runtime/output_file_fixture.h"

namespace {

TEST_F(OutputFile, NewAndReplacedFilesLeaveNothingElseBehind) {
  const std::string p = path("out.json");
  ASSERT_TRUE(write(p, "first"));
  EXPECT_EQ(rt_read_file(p), "first");
  // A hard link to the old file keeps the old bytes: the new file took the
  // name's place, nothing was truncated.
  std::error_code ec;
  std::filesystem::create_hard_link(p, path("old.json"), ec);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_TRUE(write(p, "second, longer"));
  EXPECT_EQ(rt_read_file(p), "second, longer");
  EXPECT_EQ(rt_read_file(path("old.json")), "first");
  ASSERT_TRUE(write(p, ""));
  EXPECT_EQ(rt_read_file(p), "");
  EXPECT_EQ(names(dir_), "old.json out.json ");
}

// A folder at the name, and names in folders that do not exist, are refused;
// the folder stays as it was.
TEST_F(OutputFile, FoldersAndMissingFoldersAreRefused) {
  ASSERT_TRUE(std::filesystem::create_directory(path("folder")));
  rt_write_file(path("folder/inside.txt"), "kept");
  rt_write_file(path("plain"), "x");
  struct Case {
    std::string target;
    const char* why;
  } cases[] = {
      {path("folder"), "not a file"},
      {path("missing/out.json"), "no new file can be made"},
      {path("plain/out.json"), "no new file can be made"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(write(c.target, "bytes", &why)) << c.target;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.target << ": " << why;
  }
  EXPECT_EQ(rt_read_file(path("folder/inside.txt")), "kept");
  EXPECT_EQ(rt_read_file(path("plain")), "x");
  EXPECT_EQ(names(dir_), "ErrorLog.txt folder plain ");
}

}  // namespace
