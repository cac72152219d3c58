/*
 * Converts text and paths between the engine's UTF-8 with "/" and the system's UTF-16 with "\",
 * and wraps a few system services: error messages, random name letters and FILETIME conversion.
 * Each conversion first asks the system how long the result will be, then converts into a buffer
 * of exactly that size. A failed conversion gives an empty result, so callers cannot tell a
 * failure from empty input except through to_wide and native_path, which return false.
 */
#include "platform/win32/system_text.h"

#include "platform/win32/system_headers.h"
// After windows.h: the random source's declarations need its types.
#include <bcrypt.h>

#include <climits>

namespace tmx::platform {

namespace {

// Lengths go to the system as int, so longer text is refused. Empty text is handled first and
// never passed to the system.
bool convert_to_wide(std::string_view text, DWORD flags, std::wstring& out) {
  out.clear();
  if (text.empty()) return true;
  if (text.size() > static_cast<size_t>(INT_MAX)) return false;
  const int in_len = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, flags, text.data(), in_len, nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  // A count different from the size measured in the first call counts as failure, which leaves out
  // resized but unfinished.
  return MultiByteToWideChar(CP_UTF8, flags, text.data(), in_len, out.data(), n) == n;
}

}  // namespace

// MB_ERR_INVALID_CHARS makes the conversion fail on bytes that are not UTF-8 instead of replacing
// them.
bool to_wide(std::string_view text, std::wstring& out) { return convert_to_wide(text, MB_ERR_INVALID_CHARS, out); }

std::wstring widen(std::string_view text) {
  std::wstring out;
  // Flags 0 let invalid bytes through as replacements, so only the length limit or a system
  // failure empties the result.
  if (!convert_to_wide(text, 0, out)) out.clear();
  return out;
}

std::string narrow(std::wstring_view text) {
  std::string out;
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return out;
  const int in_len = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), in_len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  if (WideCharToMultiByte(CP_UTF8, 0, text.data(), in_len, out.data(), n, nullptr, nullptr) != n) out.clear();
  return out;
}

// A null path is false with out empty; "C:/a/b" becomes "C:\a\b".
bool native_path(const char* path, std::wstring& out) {
  out.clear();
  if (!path || !to_wide(path, out)) return false;
  for (wchar_t& c : out)
    if (c == L'/') c = L'\\';
  return true;
}

std::string engine_path(std::wstring_view path) {
  std::wstring p(path);
  // "\\?\UNC\srv\share": substr(8) drops "\\?\UNC\" and leaves "srv\share", which becomes
  // "\\srv\share" and then "//srv/share". "\\?\C:\x" loses four characters and gives "C:/x".
  if (p.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    p = L"\\\\" + p.substr(8);
  } else if (p.rfind(L"\\\\?\\", 0) == 0) {
    p = p.substr(4);
  }
  std::string out = narrow(p);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string system_message(unsigned long code) {
  wchar_t* buffer = nullptr;
  // ALLOCATE_BUFFER has the system allocate the text and store its pointer in buffer, hence the
  // cast of &buffer and the LocalFree below.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (n > 0 && buffer) text = narrow(std::wstring_view(buffer, n));
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

std::string random_name_part(int n) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  if (n <= 0) return out;
  std::string bytes(static_cast<size_t>(n), '\0');
  // A null algorithm handle is accepted only with BCRYPT_USE_SYSTEM_PREFERRED_RNG.
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(n),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    return out;
  // 36 letters: the small bias of 256 % 36 costs a name nothing.
  for (char b : bytes) out += kLetters[static_cast<unsigned char>(b) % 36];
  return out;
}

int64_t seconds_since_1970(uint64_t filetime) {
  constexpr int64_t kPerSecond = 10000000;
  constexpr int64_t k1601To1970 = 11644473600LL;  // seconds between the two epochs
  // Dividing first drops the part below one second: 116444736015000000 gives 11644473601, and
  // subtracting the epoch gap gives 1.
  const int64_t t = static_cast<int64_t>(filetime / static_cast<uint64_t>(kPerSecond));
  return t - k1601To1970;
}

}  // namespace tmx::platform
