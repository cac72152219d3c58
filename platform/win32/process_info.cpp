// Process-level services on Windows.
#include "platform/process_info.h"

#include <malloc.h>

#include "platform/win32/system_headers.h"
#include "platform/win32/system_text.h"

std::string platform_temp_dir() {
  // GetTempPathW reads TMP, then TEMP, then USERPROFILE, then falls back to
  // the Windows folder; the result ends in "\".
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
  std::string dir;
  if (n > 0 && n <= MAX_PATH + 1) dir = tmx::platform::engine_path(std::wstring_view(buffer, n));
  if (dir.empty()) dir = "C:/Windows/Temp";
  if (dir.back() != '/') dir += '/';
  return dir;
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
