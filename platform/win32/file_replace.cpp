// File facts and whole-file replacement on Windows. A file's identity is its
// volume's serial number and its index on that volume.
#include "platform/file_replace.h"

#include "platform/win32/handles.h"
#include "platform/win32/system_headers.h"
#include "platform/win32/system_text.h"

using tmx::platform::native_path;

namespace {

uint64_t joined(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

void fill_info(const BY_HANDLE_FILE_INFORMATION& info, PlatformFileInfo& out) {
  out.is_directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  out.size = static_cast<int64_t>(joined(info.nFileSizeHigh, info.nFileSizeLow));
  out.modified =
      tmx::platform::seconds_since_1970(joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  out.device = info.dwVolumeSerialNumber;
  out.inode = joined(info.nFileIndexHigh, info.nFileIndexLow);
}

}  // namespace

bool platform_file_info(const char* path, PlatformFileInfo& out) {
  std::wstring wide;
  if (!path || !*path || !native_path(path, wide)) return false;
  HANDLE h = tmx::platform::open_for_attributes(wide.c_str());
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (ok) fill_info(info, out);
  return ok;
}

bool platform_file_identity(PlatformFile f, uint64_t& device, uint64_t& inode) {
  HANDLE h = tmx::platform::handle_of(f);
  BY_HANDLE_FILE_INFORMATION info;
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) return false;
  device = info.dwVolumeSerialNumber;
  inode = joined(info.nFileIndexHigh, info.nFileIndexLow);
  return true;
}

PlatformFile platform_create_beside(const char* target, std::string& temp_path) {
  const std::string t = target ? target : "";
  const size_t cut = t.find_last_of("/\\");
  const std::string dir = cut == std::string::npos ? std::string() : t.substr(0, cut + 1);
  const std::string base = cut == std::string::npos ? t : t.substr(cut + 1);
  // A name of our own, never one that exists: CREATE_NEW makes it
  // exclusively, and a taken name is tried again with other letters.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string letters = tmx::platform::random_name_part(6);
    if (letters.empty()) return kNoPlatformFile;
    const std::string path = dir + "." + base.substr(0, 64) + ".tmp-" + letters;
    std::wstring wide;
    if (!native_path(path.c_str(), wide)) return kNoPlatformFile;
    // The access list a new file in that folder gets.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return kNoPlatformFile;
    }
    const int fd = tmx::platform::descriptor_from_handle(h, false);
    if (fd < 0) {
      DeleteFileW(wide.c_str());
      return kNoPlatformFile;
    }
    temp_path = path;
    return fd;
  }
  return kNoPlatformFile;
}

bool platform_file_flush(PlatformFile f) {
  HANDLE h = tmx::platform::handle_of(f);
  return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h) != 0;
}

bool platform_replace_file(const char* from, const char* to) {
  std::wstring wide_from, wide_to;
  if (!from || !to || !native_path(from, wide_from) || !native_path(to, wide_to)) return false;
  // A read-only target refuses to be replaced, where rename on POSIX systems
  // looks only at the folder: the flag is lifted for the move and put back
  // when the move fails. (The new file carries the flag itself when it was
  // copied: platform_copy_permissions.)
  const DWORD old = GetFileAttributesW(wide_to.c_str());
  const bool lifted = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) &&
                      !(old & FILE_ATTRIBUTE_DIRECTORY) &&
                      SetFileAttributesW(wide_to.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
  // WRITE_THROUGH: the call returns once the move is on the disk.
  if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  if (lifted) SetFileAttributesW(wide_to.c_str(), old);
  return false;
}

bool platform_local_time(int64_t t, int fields[6]) {
  // Seconds since 1970 to a FILETIME, which starts in 1601 and holds up to
  // 2^63 - 1 units of 100 ns.
  constexpr int64_t k1601To1970 = 11644473600LL;
  constexpr int64_t kLast = 922337203685LL;  // the last whole second a FILETIME holds, counted from 1601
  if (t < -k1601To1970 || t > kLast - k1601To1970) return false;
  const uint64_t units = static_cast<uint64_t>(t + k1601To1970) * 10000000ULL;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(units & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(units >> 32);
  SYSTEMTIME utc, local;
  // The local time zone with the daylight-saving rule of that year.
  if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return false;
  fields[0] = local.wYear;
  fields[1] = local.wMonth;
  fields[2] = local.wDay;
  fields[3] = local.wHour;
  fields[4] = local.wMinute;
  fields[5] = local.wSecond;
  return true;
}
