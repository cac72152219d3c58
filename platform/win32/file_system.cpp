// File services on Windows. A PlatformFile is a C runtime descriptor made
// from the CreateFileW handle; reads, writes and seeks go to the handle.
// Files are opened sharing reading, writing and deleting with others, as
// files on POSIX systems are: another program may read the file, and it may
// be renamed or replaced while it is open.
#include "platform/file_system.h"

#include <io.h>

#include <cerrno>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/system_headers.h"
#include "platform/win32/system_text.h"

using tmx::platform::handle_of;
using tmx::platform::native_path;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The largest piece one ReadFile or WriteFile is given.
constexpr int64_t kPiece = 1 << 30;

// The errno a failed write leaves, as on POSIX systems (the engine reads only
// the result; a debugger or a log may read this).
void set_errno_for_write(DWORD error) {
  switch (error) {
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE: errno = EPIPE; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_FILE_TOO_LARGE: errno = EFBIG; break;
    default: errno = EIO; break;
  }
}

bool write_fully(HANDLE h, const char* in, int64_t n) {
  while (n > 0) {
    const DWORD piece = static_cast<DWORD>(n < kPiece ? n : kPiece);
    DWORD written = 0;
    if (!WriteFile(h, in, piece, &written, nullptr)) {
      set_errno_for_write(GetLastError());
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    in += written;
    n -= written;
  }
  return true;
}

// The attributes of what the path names, following a link. False when
// nothing is there (or a link leads nowhere).
bool followed_attributes(const char* path, DWORD& attributes) {
  std::wstring wide;
  if (!path || !*path || !native_path(path, wide)) return false;
  attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  HANDLE h = tmx::platform::open_for_attributes(wide.c_str());
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (ok) attributes = info.dwFileAttributes;
  return ok;
}

}  // namespace

PlatformFile platform_file_open(const char* path, PlatformOpenMode mode) {
  std::wstring wide;
  if (!path || !*path || !native_path(path, wide)) return kNoPlatformFile;
  DWORD access = 0, disposition = 0;
  switch (mode) {
    case PlatformOpenMode::read:
      access = GENERIC_READ;
      disposition = OPEN_EXISTING;
      break;
    case PlatformOpenMode::write:
      access = GENERIC_READ | GENERIC_WRITE;
      disposition = OPEN_ALWAYS;  // emptied below: the file keeps its attributes and access list
      break;
    case PlatformOpenMode::append:
      // Not FILE_APPEND_DATA alone: a seek on an appending channel moves
      // where the next write goes. The caller starts at the end.
      access = GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      break;
  }
  // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS: it fails
  // here, as the POSIX half refuses it. A named pipe never waits for its
  // other end (a busy one fails at once).
  HANDLE h = CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNoPlatformFile;
  if (mode == PlatformOpenMode::write && GetFileType(h) == FILE_TYPE_DISK && !SetEndOfFile(h)) {
    CloseHandle(h);
    return kNoPlatformFile;
  }
  return tmx::platform::descriptor_from_handle(h, mode == PlatformOpenMode::read);
}

void platform_file_close(PlatformFile f) {
  if (f >= 0) _close(f);
}

int64_t platform_file_size(PlatformFile f) {
  HANDLE h = handle_of(f);
  if (h == INVALID_HANDLE_VALUE) return -1;
  if (GetFileType(h) != FILE_TYPE_DISK) return 0;  // a pipe or a device has no size, as on POSIX
  LARGE_INTEGER size;
  return GetFileSizeEx(h, &size) ? static_cast<int64_t>(size.QuadPart) : -1;
}

int64_t platform_file_read(PlatformFile f, void* buffer, int64_t n) {
  HANDLE h = handle_of(f);
  if (h == INVALID_HANDLE_VALUE || n < 0) return -1;
  int64_t done = 0;
  char* out = static_cast<char*>(buffer);
  while (done < n) {
    const int64_t left = n - done;
    DWORD got = 0;
    if (!ReadFile(h, out + done, static_cast<DWORD>(left < kPiece ? left : kPiece), &got, nullptr)) {
      const DWORD e = GetLastError();
      // The writer of a pipe closed it, or the end of the file: the end.
      if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) break;
      return done > 0 ? done : -1;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool platform_file_write(PlatformFile f, const void* buffer, int64_t n) {
  HANDLE h = handle_of(f);
  if (h == INVALID_HANDLE_VALUE || n < 0) return false;
  return write_fully(h, static_cast<const char*>(buffer), n);
}

bool platform_file_seek(PlatformFile f, int64_t position) {
  HANDLE h = handle_of(f);
  if (h == INVALID_HANDLE_VALUE || position < 0) return false;
  LARGE_INTEGER to;
  to.QuadPart = position;
  return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) != 0;
}

bool platform_is_file(const char* path) {
  DWORD attributes = 0;
  return followed_attributes(path, attributes) && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool platform_is_directory(const char* path) {
  DWORD attributes = 0;
  return followed_attributes(path, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool platform_delete_file(const char* path) {
  std::wstring wide;
  if (!path || !native_path(path, wide)) return false;
  if (DeleteFileW(wide.c_str())) return true;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // A link to a folder is removed as a folder, as unlink removes any link.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return RemoveDirectoryW(wide.c_str()) != 0;
  // A read-only file: on POSIX systems a file's own permissions never keep
  // it from being deleted. Cleared, then deleted; put back if that fails.
  if ((attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
    if (DeleteFileW(wide.c_str())) return true;
    SetFileAttributesW(wide.c_str(), attributes);
  }
  return false;
}

bool platform_remove_directory(const char* path) {
  std::wstring wide;
  return path && native_path(path, wide) && RemoveDirectoryW(wide.c_str()) != 0;
}

bool platform_set_current_dir(const char* path) {
  std::wstring wide;
  return path && *path && native_path(path, wide) && SetCurrentDirectoryW(wide.c_str()) != 0;
}

std::string platform_current_dir() {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return std::string();
    if (n < buffer.size()) return tmx::platform::engine_path(std::wstring_view(buffer.data(), n));
    buffer.resize(n + 1);  // n: the room needed, with the terminating zero
  }
}

std::string platform_executable_path() {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return tmx::platform::engine_path(std::wstring_view(buffer.data(), n));
    if (buffer.size() > 32768) return std::string();
    buffer.resize(buffer.size() * 2);  // cut short: more room
  }
}

bool platform_append_exclusive(const char* path, const char* data, size_t n) {
  std::wstring wide;
  if (!path || !native_path(path, wide)) return false;
  // Others may read the file meanwhile; no other writer may have it open,
  // and while this one holds it no other writer can open it.
  HANDLE h = CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = write_fully(h, data, static_cast<int64_t>(n));
  CloseHandle(h);
  return ok;
}
