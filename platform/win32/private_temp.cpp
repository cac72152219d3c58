// A private temporary folder on Windows: a random name under the temporary
// folder, with an access list that lets this user only in.
#include "platform/private_temp.h"

#include "platform/win32/handles.h"
#include "platform/win32/system_headers.h"
#include "platform/win32/system_text.h"

namespace {

// The user-only security where it can be had; without it (the user's
// identity cannot be read) things get the parent folder's list, which for
// the user's temporary folder is the user's own.
struct PrivateSecurity {
  PrivateSecurity() : descriptor(tmx::platform::owner_only_security()) {
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = FALSE;
  }
  ~PrivateSecurity() {
    if (descriptor) LocalFree(descriptor);
  }
  PrivateSecurity(const PrivateSecurity&) = delete;
  PrivateSecurity& operator=(const PrivateSecurity&) = delete;
  PSECURITY_DESCRIPTOR descriptor;
  SECURITY_ATTRIBUTES attributes{};
};

}  // namespace

std::string platform_make_private_dir(const std::string& parent, const char* prefix) {
  std::string base = parent;
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  base += prefix ? prefix : "";
  PrivateSecurity security;
  // A name already taken (by chance or by someone guessing) is tried again
  // with new random letters; nothing already there is ever used.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string letters = tmx::platform::random_name_part(6);
    if (letters.empty()) return "";
    const std::string dir = base + letters;
    std::wstring wide;
    if (!tmx::platform::native_path(dir.c_str(), wide)) return "";
    if (CreateDirectoryW(wide.c_str(), &security.attributes)) return dir + "/";
    if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
  }
  return "";
}

PlatformFile platform_create_new_file(const char* path) {
  std::wstring wide;
  if (!path || !*path || !tmx::platform::native_path(path, wide)) return kNoPlatformFile;
  PrivateSecurity security;
  // CREATE_NEW fails on anything at the name; with OPEN_REPARSE_POINT a link
  // there counts as that thing, even one leading nowhere, and is not followed.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &security.attributes,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNoPlatformFile;
  return tmx::platform::descriptor_from_handle(h, false);
}
