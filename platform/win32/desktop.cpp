// Desktop services on Windows: the shell's handler for a document, a console
// of the program's own, and the common file dialogs.
#include "platform/desktop.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/child_process.h"
#include "platform/win32/system_headers.h"
#include "platform/win32/system_text.h"
// After windows.h: the shell, COM and the common dialogs build on its types.
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>

namespace {

// COM for this thread while a shell call runs, as the shell asks for
// (single-threaded, without the old DDE); a thread that has COM in another
// mode already keeps it.
struct ComForShell {
  ComForShell() : initialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComForShell() {
    if (initialized) CoUninitialize();
  }
  ComForShell(const ComForShell&) = delete;
  ComForShell& operator=(const ComForShell&) = delete;
  bool initialized;
};

// An address ("https://...", "mailto:...") rather than a file: a scheme of
// two or more letters before ":" ("C:" is a drive).
bool is_address(const std::string& name) {
  const size_t colon = name.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

// Puts a C runtime stream on the console, and its standard descriptor too.
bool reopen(FILE* stream, const wchar_t* device, const wchar_t* mode, int fd) {
  FILE* f = nullptr;
  if (_wfreopen_s(&f, device, mode, stream) != 0 || !f) return false;
  if (_fileno(stream) != fd) _dup2(_fileno(stream), fd);
  return true;
}

}  // namespace

PlatformDesktopResult platform_open_document(const std::string& name) {
  PlatformDesktopResult r;
  std::wstring wide;
  const bool converted = is_address(name) ? tmx::platform::to_wide(name, wide)
                                          : tmx::platform::native_path(name.c_str(), wide);
  if (!converted || wide.empty()) {
    r.error = "cannot open " + name + ": not a name of a document";
    return r;
  }
  ComForShell com;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // NOASYNC: the handler has started when the call returns, also when the
  // program ends right after (a quitting sys_open_document). NO_UI: a
  // failure goes to the log, not into a message box waiting for a person.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = nullptr;  // the type's default action, else "open"
  info.lpFile = wide.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    r.error = "cannot open " + name + ": " + tmx::platform::system_message(GetLastError());
    return r;
  }
  r.ok = true;
  return r;
}

PlatformDesktopResult platform_open_console() {
  PlatformDesktopResult r;
  if (platform_stdio_has_terminal()) {
    r.ok = true;
    return r;
  }
  // A program without a console (started from the desktop) gets one of its
  // own; one whose streams were sent elsewhere gets them back on its console.
  if (!GetConsoleWindow() && !AllocConsole()) {
    r.error = "cannot make a console: " + tmx::platform::system_message(GetLastError());
    return r;
  }
  // The console speaks UTF-8, as the engine does.
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  // The process's standard handles (what started programs inherit) ...
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in != INVALID_HANDLE_VALUE) SetStdHandle(STD_INPUT_HANDLE, in);
  if (out != INVALID_HANDLE_VALUE) {
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, out);
  }
  // ... and the C runtime's streams, unbuffered: the runtime has no line
  // buffering, and a line must show when it is written.
  std::fflush(stdout);
  std::fflush(stderr);
  const bool ok = reopen(stdin, L"CONIN$", L"r", 0) && reopen(stdout, L"CONOUT$", L"w", 1) &&
                  reopen(stderr, L"CONOUT$", L"w", 2);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  if (!ok || in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) {
    r.error = "cannot attach the console";
    return r;
  }
  r.ok = true;
  return r;
}

bool platform_file_dialog_available(std::string&) { return true; }

PlatformDesktopResult platform_file_dialog(bool open, const std::vector<PlatformFileFilter>& filters,
                                           const std::string& dir, std::string& chosen) {
  PlatformDesktopResult r;
  chosen.clear();
  // "Images\0*.png;*.bmp\0All\0*\0\0": description and patterns, each ended
  // by a zero, the list by one more.
  std::wstring filter;
  for (const PlatformFileFilter& f : filters) {
    std::wstring patterns;
    for (const std::string& p : f.patterns) {
      if (!patterns.empty()) patterns += L';';
      patterns += tmx::platform::widen(p);
    }
    filter += tmx::platform::widen(f.description);
    filter += L'\0';
    filter += patterns;
    filter += L'\0';
  }
  filter += L'\0';
  std::wstring initial;
  if (!dir.empty()) tmx::platform::native_path(dir.c_str(), initial);
  std::wstring file(32768, L'\0');

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  // Owned by the program's window while it is active: the window takes no
  // input until the dialog closes.
  ofn.hwndOwner = GetActiveWindow();
  ofn.lpstrFilter = filters.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
  // NOCHANGEDIR: the working directory stays where it was (the system
  // commands put it back as well).
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
              (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
  BOOL picked;
  {
    ComForShell com;
    picked = open ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
  }
  if (!picked) {
    // Zero: cancelled, no failure.
    const DWORD error = CommDlgExtendedError();
    if (error != 0) {
      r.error = "the file dialog failed (common dialog error " + std::to_string(error) + ")";
      return r;
    }
    r.ok = true;
    return r;
  }
  file.resize(wcslen(file.c_str()));
  chosen = tmx::platform::engine_path(file);
  r.ok = true;
  return r;
}
