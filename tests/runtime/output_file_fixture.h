// The fixture of the output file tests: a scratch folder, the names in a
// folder and a write that checks its reason matches its result.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/output_file.h"
#include "tests/runtime/rt_test_util.h"

class OutputFile : public TempDirTest {
 protected:
  // The names in the folder (a leftover temporary file would show here).
  std::string names(const std::string& dir) const {
    std::vector<std::string> all;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    std::string text;
    for (const std::string& n : all) text += n + " ";
    return text;
  }
  static bool write(const std::string& path, const std::string& bytes, std::string* why_out = nullptr) {
    std::string why;
    const bool ok = runtime_write_output_file(path, bytes.data(), bytes.size(), why);
    if (why_out) *why_out = why;
    EXPECT_EQ(ok, why.empty()) << why;
    return ok;
  }
};
