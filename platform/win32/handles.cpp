#include "platform/win32/handles.h"

#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace tmx::platform {

int descriptor_from_handle(HANDLE handle, bool read_only) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return -1;
  // Binary unless _O_TEXT is given: the runtime never translates these bytes.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), read_only ? _O_RDONLY : 0);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

HANDLE handle_of(int fd) {
  if (fd < 0) return INVALID_HANDLE_VALUE;
  const intptr_t h = _get_osfhandle(fd);
  return h == -1 || h == -2 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(h);
}

HANDLE open_for_attributes(const wchar_t* path) {
  return CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

PSECURITY_DESCRIPTOR owner_only_security() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size > 0 ? size : 1);
  wchar_t* sid_text = nullptr;
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid_text);
  CloseHandle(token);
  if (!sid_text) return nullptr;
  // Protected (P): nothing of the parent folder's list is inherited; one
  // entry, full access (FA) for the user, passed on to files (OI) and
  // folders (CI) made inside.
  const std::wstring sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sid_text) + L")";
  LocalFree(sid_text);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return nullptr;
  return descriptor;
}

}  // namespace tmx::platform
