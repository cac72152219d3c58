// Text at the Windows boundary: the engine speaks UTF-8 with "/" in paths,
// the system UTF-16 with "\" (it takes "/" too in most places).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tmx::platform {

// UTF-8 to UTF-16. Strict: false for bytes that are not UTF-8 (a path with
// such bytes names no file, rather than a file with replacement characters).
bool to_wide(std::string_view text, std::wstring& out);
// Lenient: invalid bytes become U+FFFD. For text that only shows.
std::wstring widen(std::string_view text);
// UTF-16 to UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string narrow(std::wstring_view text);

// A path for a Windows call: UTF-8 to UTF-16 with every "/" turned into "\";
// false for text that is not UTF-8.
bool native_path(const char* path, std::wstring& out);
// A path the system gave, for the engine: UTF-8 with "/" separators, without
// the "\\?\" prefix ("\\?\UNC\server\share" gives "//server/share").
std::string engine_path(std::wstring_view path);

// The system's message for an error code (GetLastError, WSAGetLastError),
// without the trailing line break; "error N" when it has none.
std::string system_message(unsigned long code);

// n characters from [a-z0-9] drawn from the system's random source, for
// names nobody can guess; "" when the source fails.
std::string random_name_part(int n);

// 100-nanosecond intervals since 1601 (a FILETIME) to seconds since 1970,
// rounded down.
int64_t seconds_since_1970(uint64_t filetime);

}  // namespace tmx::platform
