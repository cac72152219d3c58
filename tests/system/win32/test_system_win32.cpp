// System commands on Windows: a program of Windows' own with its exit code,
// and the document opener's failure path (ShellExecuteExW on a document that
// is not there: a line in the error log, no message box, the program goes on).
#include <gtest/gtest.h>

#include <string>

#include "engine/frame.h"
#include "tamblix.h"
#include "tests/common/read_file.h"
#include "tests/common/test_os.h"
#include "tests/system/system_test.h"

TEST(ShellCommand, AProgramOfWindowsGivesItsExitCode) {
  struct Case {
    const char* line;
    double code;
  } cases[] = {
      {"cmd /c exit 3", 3},
      {"cmd /c exit 0", 0},
  };
  for (const Case& c : cases) {
    double code = -1;
    EXPECT_EQ(sys_shell_command(c.line, 1, 1, code), 1) << c.line;
    EXPECT_EQ(code, c.code) << c.line;
  }
}

TEST_F(SystemCommands, OpenDocumentOfAMissingFileIsLoggedAndTheProgramGoesOn) {
  testos::set_temp_dir_env(dir_);  // the error log goes here
  const std::string missing = path("no such document.tmx-test");
  g_runtime.frame.exitKeysEnabled = 0;  // quit keys off: opened now, the program goes on
  sys_open_document(missing.c_str());
  g_runtime.frame.exitKeysEnabled = 1;
  const std::string log = read_file(path("ErrorLog.txt"));
  testos::set_temp_dir_env("");
  EXPECT_NE(log.find("cannot open " + missing + ": "), std::string::npos) << log;
}
