// The memory stream on Windows, whose C library has none: a temporary file
// the system deletes when it is closed, read back before that.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "platform/memory_stream.h"

bool platform_memory_stream_open(PlatformMemoryStream& s) {
  s.file = nullptr;
  s.state = nullptr;
  wchar_t dir[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
  if (n == 0 || n > MAX_PATH) return false;
  wchar_t name[MAX_PATH + 1];
  if (GetTempFileNameW(dir, L"tmx", 0, name) == 0) return false;  // made empty, a name nobody else has
  // "T": kept in memory while it fits, "D": deleted when closed.
  s.file = _wfopen(name, L"w+bTD");
  if (s.file == nullptr) DeleteFileW(name);
  return s.file != nullptr;
}

bool platform_memory_stream_close(PlatformMemoryStream& s, std::string& out) {
  out.clear();
  if (s.file == nullptr) return false;
  bool ok = std::fflush(s.file) == 0 && std::fseek(s.file, 0, SEEK_SET) == 0;
  char buf[4096];
  while (ok) {
    const size_t got = std::fread(buf, 1, sizeof buf, s.file);
    out.append(buf, got);
    if (got < sizeof buf) {
      ok = std::ferror(s.file) == 0;
      break;
    }
  }
  std::fclose(s.file);
  s.file = nullptr;
  s.state = nullptr;
  if (!ok) out.clear();
  return ok;
}
