// Handles and the C runtime's descriptors: the engine holds files and pipes
// as int descriptors (PlatformFile), made from the Windows handles with
// _open_osfhandle; Windows calls take the handle back with _get_osfhandle.
#pragma once
#include "platform/win32/system_headers.h"

namespace tmx::platform {

// A descriptor owning the handle (closing it closes the handle), or -1 with
// the handle closed. `read_only`: the descriptor is for reading only.
int descriptor_from_handle(HANDLE handle, bool read_only);
// The handle behind a descriptor, or INVALID_HANDLE_VALUE.
HANDLE handle_of(int fd);

// Opens the path for reading its attributes only, following links (a link
// that leads nowhere fails); share checks do not apply to such an open, so
// files others hold open exclusively are examined too. INVALID_HANDLE_VALUE
// when it cannot be opened. `path` is already UTF-16 with "\".
HANDLE open_for_attributes(const wchar_t* path);

// Descriptor of a security whose access list lets this user only in (full
// access, inherited by what is made inside a folder); null when the user's
// identity cannot be read. Free with LocalFree.
PSECURITY_DESCRIPTOR owner_only_security();

}  // namespace tmx::platform
