// The tests' system helpers on Windows (tests/common/test_os.h). Paths and
// texts are UTF-8 here and UTF-16 at every Windows call.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <psapi.h>
#include <fcntl.h>
#include <io.h>

#include "tests/common/test_os.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace testos {

namespace {

// Converts UTF-8 in two passes: the first call only measures the UTF-16 length, the second fills a
// string of exactly that size; an empty input returns at once.
std::wstring wide(const std::string& s) {
  if (s.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// The reverse of wide(), with the same measure-then-fill passes, for text coming back from Windows
// calls.
std::string utf8(const std::wstring& w) {
  if (w.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string slashes(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// One argument as the C runtime's parser reads it back (quotes, and the
// backslashes before a quote doubled).
std::wstring quote_argument(const std::wstring& a) {
  // A non-empty argument with no blank, tab, newline, vertical tab or quote passes unchanged; an
  // empty one is still quoted, so it stays an argument of its own.
  if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
  std::wstring q = L"\"";
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < a.size() && a[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == a.size()) {
      q.append(backslashes * 2, L'\\');
      break;
    }
    if (a[i] == L'"') {
      q.append(backslashes * 2 + 1, L'\\');
    } else {
      q.append(backslashes, L'\\');
    }
    q += a[i];
  }
  return q + L"\"";
}

// The environment block of this process with `env` set on top.
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::wstring> entries;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    // The block is a run of NUL-ended strings closed by an empty string, so the loop stops at the
    // first empty entry.
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) entries.emplace_back(p);
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : env) {
    const std::wstring key = wide(name) + L"=";
    // Windows variable names ignore case, so every entry whose name matches "NAME=" in any case is
    // removed before the new value goes on; with duplicate names in `env`, the last wins.
    std::erase_if(entries, [&](const std::wstring& e) { return _wcsnicmp(e.c_str(), key.c_str(), key.size()) == 0; });
    entries.push_back(key + wide(value));
  }
  std::wstring block;
  for (const std::wstring& e : entries) block += e + L'\0';
  // The final extra NUL closes the block.
  return block + L'\0';
}

// Starts the program with the given standard handles (inheritable, or null
// for the parent's). The process handle, or null.
HANDLE start(const std::vector<std::string>& argv, const RunOptions& o, HANDLE out, HANDLE err) {
  std::wstring command;
  for (size_t i = 0; i < argv.size(); ++i) {
    // Only the program path goes through native_path, so a build-time path such as "/out/game.exe"
    // gets the test's drive.
    command += (i ? L" " : L"") + quote_argument(wide(i == 0 ? native_path(argv[0]) : argv[i]));
  }
  std::wstring env = environment_block(o.env);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // Without redirection the flag stays off and the child uses the parent's standard handles; with
  // it, standard input is always the parent's.
  if (out || err) {
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out ? out : GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = err ? err : GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION pi{};
  const std::wstring cwd = wide(o.cwd);
  // Inheritance must be on so the inheritable output handle reaches the child, and the Unicode
  // flag matches the wide environment block.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, env.data(),
                      cwd.empty() ? nullptr : cwd.c_str(), &si, &pi))
    return nullptr;
  // Only the process handle is kept; the thread handle would otherwise stay open.
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

}  // namespace

std::string make_temp_dir(const std::string& prefix) {
  std::string base;
  // TMPDIR wins even on Windows, and is used as given, without turning backslashes into "/".
  if (const char* t = std::getenv("TMPDIR"); t && *t) {
    base = t;
  } else {
    std::error_code ec;
    base = slashes(utf8(std::filesystem::temp_directory_path(ec).wstring()));
  }
  if (base.empty()) return std::string();
  if (base.back() != '/') base += '/';
  std::random_device rd;
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // A name already in use means another try with new characters; any other failure gives up at
  // once, and so do 100 collisions.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = base + prefix;
    for (int i = 0; i < 6; ++i) name += kChars[rd() % 36];
    if (CreateDirectoryW(wide(name).c_str(), nullptr)) return name;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  }
  return std::string();
}

void remove_tree(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  // The path goes through UTF-16 so non-ASCII names are found, and the error code keeps a missing
  // folder quiet.
  std::filesystem::remove_all(std::filesystem::path(wide(dir)), ec);
}

void set_env(const std::string& name, const std::string& value) {
  // The Win32 environment and the C runtime's copy are separate: child processes get the first
  // through environment_block, getenv reads the second, so both are set.
  SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
  _putenv_s(name.c_str(), value.c_str());
}

void set_temp_dir_env(const std::string& dir) {
  // Filled on the first call, before this function changes anything, so it keeps the values the
  // process started with; _strdup keeps each value apart from the runtime's own storage.
  static const std::vector<std::pair<std::string, const char*>> kStart = [] {
    std::vector<std::pair<std::string, const char*>> start;
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
      const char* v = std::getenv(name);
      start.emplace_back(name, v ? _strdup(v) : nullptr);
    }
    return start;
  }();
  for (const auto& [name, value] : kStart) {
    if (!dir.empty()) {
      set_env(name, dir);
    } else if (value) {
      set_env(name, value);
    } else {
      unset_env(name);
    }
  }
}

void unset_env(const std::string& name) {
  SetEnvironmentVariableW(wide(name).c_str(), nullptr);
  // An empty value given to _putenv_s removes the variable from the runtime's copy.
  _putenv_s(name.c_str(), "");
}

int process_id() { return static_cast<int>(GetCurrentProcessId()); }

std::string native_path(const std::string& path) {
  // Only a path that starts with exactly one "/" is rewritten; relative, drive-letter and "//"
  // paths return unchanged, e.g. "/src/data" with the test started in D:\build becomes
  // "D:/src/data".
  if (path.empty() || path[0] != '/' || (path.size() > 1 && path[1] == '/')) return path;
  // A path from the build machine: on the drive of the folder the test
  // started in (its first call fixes that drive).
  static const std::string drive = [] {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
    const std::string cwd = n > 0 && n < MAX_PATH ? utf8(std::wstring(buf, n)) : std::string();
    // A working folder without a drive letter gives an empty drive, and paths then stay as they
    // are.
    return cwd.size() >= 2 && cwd[1] == ':' ? cwd.substr(0, 2) : std::string();
  }();
  return drive + path;
}

// Runs before main: the drive is fixed while the working folder is the one the
// test started in.
static const bool kDriveFixed = !native_path("/").empty();

int run(const std::vector<std::string>& argv, const RunOptions& options) {
  if (argv.empty()) return -1;
  HANDLE out = nullptr;
  if (!options.output_file.empty()) {
    // The handle is inheritable so the child can write through it; CREATE_ALWAYS empties any
    // earlier file.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    out = CreateFileW(wide(options.output_file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return -1;
  }
  // Standard output and error share the one handle, so both land in the file in the order written.
  HANDLE process = start(argv, options, out, out);
  // The child holds its own inherited copy, so the parent's is closed at once.
  if (out) CloseHandle(out);
  if (!process) return -1;
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return static_cast<int>(code);
}

Child::Child(const std::vector<std::string>& argv) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  // Both pipe ends start inheritable; the next line takes that away from the read end, so only
  // this process reads.
  if (argv.empty() || !CreatePipe(&read_end, &write_end, &sa, 0)) return;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE process = start(argv, RunOptions{}, write_end, nullptr);
  // The parent must drop its write end: otherwise the pipe never reaches end of file and line()
  // would block after the child exits.
  CloseHandle(write_end);
  if (!process) {
    CloseHandle(read_end);
    return;
  }
  // The descriptor takes over the read handle, and fclose in the destructor closes both.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(read_end), _O_RDONLY | _O_BINARY);
  // Binary mode keeps "\r\n" as written; line() strips it.
  out_ = fd >= 0 ? _fdopen(fd, "rb") : nullptr;
  process_ = reinterpret_cast<intptr_t>(process);
  started_ = true;
}

Child::~Child() {
  kill();
  if (out_) std::fclose(out_);
}

std::string Child::line() {
  char buf[512];
  // A line longer than 511 bytes comes back in several calls; a failed start and the end of output
  // both give "".
  if (!out_ || !std::fgets(buf, sizeof buf, out_)) return "";
  std::string s = buf;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

int Child::wait(int seconds) {
  if (process_ == -1) return -1;
  HANDLE process = reinterpret_cast<HANDLE>(process_);
  // On a time-out the process and its handle stay, so kill() or the destructor still ends it.
  if (WaitForSingleObject(process, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  process_ = -1;
  return static_cast<int>(code);
}

void Child::kill() {
  if (process_ == -1) return;
  HANDLE process = reinterpret_cast<HANDLE>(process_);
  TerminateProcess(process, 137);
  // Waiting after TerminateProcess means the process is gone before its handle is closed.
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  process_ = -1;
}

int open_handles() {
  // No process runs without handles: a count of 0 is a system that does not
  // count them (Wine).
  DWORD n = 0;
  return GetProcessHandleCount(GetCurrentProcess(), &n) && n > 0 ? static_cast<int>(n) : -1;
}

double resident_mib() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) return 0;
  // Bytes over 2^20, e.g. a 52428800-byte working set gives 50.0.
  return static_cast<double>(pmc.WorkingSetSize) / (1 << 20);
}

int64_t peak_resident_kib() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) return 0;
  // The division truncates: 1023 bytes count as 0 KiB.
  return static_cast<int64_t>(pmc.PeakWorkingSetSize / 1024);
}

// Windows sets no per-process limit on sockets or file handles that a test
// would raise.
OpenFileLimit::OpenFileLimit(int) : limit_(INT64_MAX) {}
OpenFileLimit::~OpenFileLimit() = default;

FileLock::FileLock(const std::string& path) {
  // Share mode 0 stops any other open while this handle lives; a missing file is not created,
  // leaving held() false.
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<intptr_t>(h);
  OVERLAPPED at{};
  // Offset 0 with length MAXDWORD:MAXDWORD covers the whole file; failing immediately keeps the
  // constructor from blocking when someone else holds it.
  held_ = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

FileLock::~FileLock() {
  if (handle_ == -1) return;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  OVERLAPPED at{};
  // Unlocks the same range the constructor locked.
  if (held_) UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &at);
  CloseHandle(h);
}

std::string socket_error_message(int number, int) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the buffer argument receives a pointer, hence the cast of &text; the
  // system's buffer is freed with LocalFree.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(number), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n && text ? utf8(std::wstring(text, n)) : std::string();
  if (text) LocalFree(text);
  // System messages end in CR, LF and spaces, which are stripped.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  // Where the system has no text for the number (Wine has none for the
  // socket errors), the platform says "error N".
  return message.empty() ? "error " + std::to_string(number) : message;
}

std::string copy_command(const std::string& from, const std::string& to) {
  auto backslashes = [](std::string s) {
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  };
  // The engine splits command lines as a POSIX shell does: single quotes keep
  // the backslashes.
  return "cmd /c copy /b /y '" + backslashes(from) + "' '" + backslashes(to) + "'";
}

// Windows' named pipes live outside the file system.
bool make_named_pipe(const std::string&) { return false; }

// Nothing to end: make_named_pipe never made a pipe to block on.
AlarmGuard::AlarmGuard(int) {}
AlarmGuard::~AlarmGuard() = default;

std::string capture_stream(const std::function<void(std::FILE*)>& write) {
  // A folder of its own keeps calls running side by side from sharing one file.
  const std::string dir = make_temp_dir("capture_");
  if (dir.empty()) return std::string();
  const std::string path = dir + "/stream.bin";
  std::string text;
  if (std::FILE* f = _wfopen(wide(path).c_str(), L"w+b")) {
    write(f);
    std::fflush(f);
    // The flush followed by rewind turns the update stream from writing to reading.
    std::rewind(f);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  // The folder goes in every case; when the folder or file cannot be made the result is "".
  remove_tree(dir);
  return text;
}

}  // namespace testos
