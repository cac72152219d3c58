// What a path names on Windows. A link is a reparse point that stands for
// another name (a symbolic link, a junction); a file or folder is examined
// through an open handle, which follows links.
#include "platform/path_kind.h"

#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/system_headers.h"
#include "platform/win32/system_text.h"

using tmx::platform::native_path;

namespace {

// A path in the device namespace ("\\.\pipe\name", "//./COM1"): opening it
// to look could connect to a pipe or take a device, so it is never opened.
bool device_namespace(const std::wstring& wide) { return wide.rfind(L"\\\\.\\", 0) == 0; }

}  // namespace

PlatformPathKind platform_path_kind(const char* path) {
  std::wstring wide;
  if (!path || !*path || !native_path(path, wide)) return PlatformPathKind::missing;
  if (device_namespace(wide)) return PlatformPathKind::other;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PlatformPathKind::missing;
  HANDLE h = tmx::platform::open_for_attributes(wide.c_str());
  if (h == INVALID_HANDLE_VALUE) {
    // A link leading nowhere is nothing; anything else that exists but
    // cannot be opened (no right to) is judged by its own attributes.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PlatformPathKind::missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PlatformPathKind::directory : PlatformPathKind::regular;
  }
  PlatformPathKind kind = PlatformPathKind::other;  // a device ("NUL", "CON", "COM1"): not on a disk
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info))
    kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PlatformPathKind::directory : PlatformPathKind::regular;
  CloseHandle(h);
  return kind;
}

bool platform_is_link(const char* path) {
  std::wstring wide;
  if (!path || !*path || !native_path(path, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  // The reparse tag says whether it stands for another name; other reparse
  // points (files kept by a cloud service, deduplicated files) are files.
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(wide.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return true;
  FindClose(find);
  return IsReparseTagNameSurrogate(found.dwReserved0) != 0;
}

std::string platform_real_path(const char* path) {
  std::wstring wide;
  if (!path || !*path || !native_path(path, wide) || device_namespace(wide)) return std::string();
  HANDLE h = tmx::platform::open_for_attributes(wide.c_str());
  if (h == INVALID_HANDLE_VALUE) return std::string();
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  std::string out;
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) break;
    if (n < buffer.size()) {
      // "\\?\C:\dir\file" gives "C:/dir/file".
      out = tmx::platform::engine_path(std::wstring_view(buffer.data(), n));
      break;
    }
    buffer.resize(n + 1);
  }
  CloseHandle(h);
  return out;
}

bool platform_copy_permissions(const char* from, PlatformFile to) {
  // Of the permissions Windows has one in the file itself: read-only. The
  // access list is the folder's (the new file sits beside the old one).
  std::wstring wide;
  if (!from || to < 0 || !native_path(from, wide)) return false;
  HANDLE source = tmx::platform::open_for_attributes(wide.c_str());
  if (source == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool read = GetFileInformationByHandle(source, &info) != 0;
  CloseHandle(source);
  if (!read) return false;
  HANDLE h = tmx::platform::handle_of(to);
  FILE_BASIC_INFO basic;
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return false;
  const DWORD wanted = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
  if ((basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == wanted) return true;
  basic.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY) | wanted;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  // Zero times leave the file's times as they are.
  basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = basic.LastWriteTime.QuadPart =
      basic.ChangeTime.QuadPart = 0;
  return SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) != 0;
}
