// A test's scratch folder, shared with the death tests it starts
// (tests/common/test_os.h).
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/common/test_os.h"

namespace testos {

std::string test_scratch_dir(const std::string& prefix) {
  // A death test that runs in a new process (Windows, the "threadsafe"
  // style) sets its fixture up again: it takes the folder its parent made.
  const char* parent = std::getenv("TAMBLIX_TEST_SCRATCH");
  if (!GTEST_FLAG_GET(internal_run_death_test).empty() && parent && *parent) return parent;
  const std::string dir = make_temp_dir(prefix);
  if (!dir.empty()) set_env("TAMBLIX_TEST_SCRATCH", dir);
  return dir;
}

}  // namespace testos
