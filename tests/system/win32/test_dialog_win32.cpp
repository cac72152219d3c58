// The system's common file dialogs, answered from a second thread as a
// person would: the file name put into the dialog's name field and OK, or
// Cancel. The dialog runs on the main thread, where a program calls it.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tamblix.h"
#include "tests/common/test_os.h"

namespace {

std::wstring wide(const std::string& s) {
  std::wstring w(s.size() + 1, L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), static_cast<int>(w.size()));
  w.resize(n > 0 ? n - 1 : 0);
  return w;
}

std::string narrow(const std::wstring& w) {
  std::string s(w.size() * 4 + 1, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), static_cast<int>(s.size()), nullptr, nullptr);
  s.resize(n > 0 ? n - 1 : 0);
  return s;
}

std::string cwd() {
  wchar_t buf[MAX_PATH * 4];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, buf);
  return narrow(std::wstring(buf, n));
}

// The visible common dialog (class "#32770") of this process, or null.
HWND our_dialog() {
  struct Find {
    HWND found = nullptr;
  } find;
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        wchar_t cls[16];
        if (pid == GetCurrentProcessId() && IsWindowVisible(w) && GetClassNameW(w, cls, 16) &&
            wcscmp(cls, L"#32770") == 0) {
          reinterpret_cast<Find*>(p)->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// Shows the dialog on this thread while a helper waits up to 20 s for it,
// puts `typed` into its file name field (when not empty) and presses
// `button`. A press that reaches the dialog before it takes input is
// repeated while the dialog stays open.
std::string answer_dialog(int open, const std::string& typed, int button, bool& appeared) {
  std::atomic<bool> done{false};
  std::atomic<bool> seen{false};
  std::thread helper([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < give_up) {
      HWND dlg = our_dialog();
      if (!dlg) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      seen = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (!typed.empty()) {
        // The name field: the combo box cmb13 of the explorer-style dialog,
        // else the plain edit edt1.
        HWND field = GetDlgItem(dlg, 0x047C);
        if (!field) field = GetDlgItem(dlg, 0x0480);
        if (field) SetWindowTextW(field, wide(typed).c_str());
      }
      PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      for (int i = 0; i < 30 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Not answered in time: close whatever is open so the test ends.
    if (!done)
      if (HWND dlg = our_dialog()) PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  const std::string result = sys_file_dialog(open, "Text|*.txt|All|*").c_str();
  done = true;
  helper.join();
  appeared = seen;
  return result;
}

class FileDialogWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = cwd();
    dir_ = testos::make_temp_dir("tamblix-dialog-");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(SetCurrentDirectoryW(wide(dir_).c_str()));
    dir_ = cwd();  // as the system spells it
    for (char& c : dir_)
      if (c == '\\') c = '/';
  }
  void TearDown() override {
    SetCurrentDirectoryW(wide(start_).c_str());
    if (!dir_.empty()) testos::remove_tree(dir_);
  }
  std::string start_, dir_;
};

}  // namespace

TEST_F(FileDialogWin32, OpenGivesTheChosenFileAndKeepsTheWorkingFolder) {
  const std::string file = dir_ + "/notes.txt";
  std::ofstream(file) << "x";
  const std::string before = cwd();
  // Typed as a person would, with the system's own separators.
  std::string typed = file;
  for (char& c : typed)
    if (c == '/') c = '\\';
  bool appeared = false;
  EXPECT_EQ(answer_dialog(1, typed, IDOK, appeared), file);
  EXPECT_TRUE(appeared) << "no dialog window appeared";
  EXPECT_EQ(cwd(), before);
}

TEST_F(FileDialogWin32, SaveGivesTheTypedNameInTheWorkingFolder) {
  // Only the name is typed: the dialog starts in the working folder.
  const std::string before = cwd();
  bool appeared = false;
  EXPECT_EQ(answer_dialog(0, "new file.txt", IDOK, appeared), dir_ + "/new file.txt");
  EXPECT_TRUE(appeared) << "no dialog window appeared";
  EXPECT_EQ(GetFileAttributesW(wide(dir_ + "/new file.txt").c_str()), INVALID_FILE_ATTRIBUTES)
      << "the dialog only names the file";
  EXPECT_EQ(cwd(), before);
}

TEST_F(FileDialogWin32, CancelGivesNoFile) {
  const std::string before = cwd();
  for (int open : {1, 0}) {
    bool appeared = false;
    EXPECT_EQ(answer_dialog(open, "", IDCANCEL, appeared), "NO_FILE") << "open=" << open;
    EXPECT_TRUE(appeared) << "no dialog window appeared, open=" << open;
  }
  EXPECT_EQ(cwd(), before);
}
