// Process-level services on Windows.
#include "platform/process_info.h"

#include <malloc.h>

#include "platform/win32/system_headers.h"
#include "platform/win32/system_text.h"

namespace {

// The value of an environment variable ("" when unset or empty), whatever its
// length.
std::wstring environment_value(const wchar_t* name) {
  std::wstring value(64, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return std::wstring();
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.assign(static_cast<size_t>(n) + 1, L'\0');  // grew meanwhile: ask again
  }
  return std::wstring();
}

// `path` made absolute (relative to the working folder), whatever its length;
// "" when the system cannot.
std::wstring full_path(const std::wstring& path) {
  std::wstring full(path.size() + MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return std::wstring();
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.assign(static_cast<size_t>(n) + 1, L'\0');
  }
  return std::wstring();
}

}  // namespace

std::string platform_temp_dir() {
  // The folder GetTempPathW names: TMP, then TEMP, then USERPROFILE, then the
  // Windows folder. Read here rather than through that call, which gives up on
  // a folder longer than MAX_PATH and then names none: the folder asked for is
  // the one used, however long (a name in it that is too long for a record is
  // refused there, as on other systems), never another one in its place.
  std::wstring dir;
  for (const wchar_t* name : {L"TMP", L"TEMP", L"USERPROFILE"}) {
    dir = environment_value(name);
    if (!dir.empty()) break;
  }
  if (dir.empty()) {
    wchar_t windows[MAX_PATH + 1];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH + 1);
    if (n > 0 && n <= MAX_PATH) dir.assign(windows, n);
  }
  std::string result;
  if (!dir.empty()) {
    const std::wstring full = full_path(dir);
    if (!full.empty()) result = tmx::platform::engine_path(std::wstring_view(full));
  }
  if (result.empty()) result = "C:/Windows/Temp";
  if (result.back() != '/') result += '/';
  return result;
}

bool platform_tracer_attached() { return IsDebuggerPresent() != 0; }

// The Windows heap has no adaptive threshold to hold down: blocks beyond its
// own limit (about 512 KiB) always get a mapping of their own, given back
// when they are freed.
void platform_keep_allocator_thresholds() {}

// Asks the C runtime's heap to give back the free pages it can (it decommits
// free ranges; a heap whose free space lies scattered between blocks in use
// keeps most of it, as on other systems).
void platform_release_free_memory() { _heapmin(); }
