// Child processes, the environment and the standard streams on Windows.
//
// A child's pid is its process id; the engine keeps the process handle in a
// table under it until the child is waited for, or hands it to a wait
// registered with the system's thread pool (platform_reap_child_later),
// which closes it when the child ends. Pipes reach the engine as C runtime
// descriptors (_open_osfhandle).
#include "platform/child_process.h"

#include <io.h>
#include <stdlib.h>

#include <cwctype>
#include <new>
#include <unordered_map>

#include "platform/file_system.h"
#include "platform/win32/handles.h"
#include "platform/win32/system_headers.h"
#include "platform/win32/system_text.h"

using tmx::platform::narrow;
using tmx::platform::to_wide;

namespace {

// The children started and not yet waited for or handed on, by pid. Made
// on first use and never destroyed: a wait callback may run while the
// program ends.
SRWLOCK g_children_lock = SRWLOCK_INIT;
std::unordered_map<int, HANDLE>* g_children = nullptr;
// Children handed to platform_reap_child_later whose wait could not be
// registered (the thread pool refused): looked at at every start.
std::vector<HANDLE>* g_unwatched = nullptr;

struct ChildrenLock {
  ChildrenLock() {
    AcquireSRWLockExclusive(&g_children_lock);
    if (!g_children) {
      g_children = new std::unordered_map<int, HANDLE>;
      g_unwatched = new std::vector<HANDLE>;
    }
  }
  ~ChildrenLock() { ReleaseSRWLockExclusive(&g_children_lock); }
  ChildrenLock(const ChildrenLock&) = delete;
  ChildrenLock& operator=(const ChildrenLock&) = delete;
};

// The process handle of a child, taken out of the table; null when the pid
// is none of ours.
HANDLE take_child(int pid) {
  ChildrenLock lock;
  auto it = g_children->find(pid);
  if (it == g_children->end()) return nullptr;
  HANDLE h = it->second;
  g_children->erase(it);
  return h;
}

// A child left to end on its own. The registering thread and the callback
// each count themselves in; the second one unregisters the wait, closes the
// process handle and frees the record, so neither can free it under the other.
struct Watch {
  HANDLE process = nullptr;
  HANDLE wait = nullptr;
  LONG parties = 0;
};

void finish_watch(Watch* w) {
  // From inside the callback this returns at once (ERROR_IO_PENDING): the
  // wait is gone once the callback returns.
  UnregisterWait(w->wait);
  CloseHandle(w->process);
  delete w;
}

void CALLBACK child_ended(void* context, BOOLEAN) {
  Watch* w = static_cast<Watch*>(context);
  if (InterlockedIncrement(&w->parties) == 2) finish_watch(w);
}

// Registers a wait that closes the handle once the process ends; false when
// the thread pool refuses (the handle then stays with the caller).
bool watch(HANDLE process) {
  Watch* w = new (std::nothrow) Watch;
  if (!w) return false;
  w->process = process;
  if (!RegisterWaitForSingleObject(&w->wait, process, child_ended, w, INFINITE, WT_EXECUTEONLYONCE)) {
    delete w;
    return false;
  }
  if (InterlockedIncrement(&w->parties) == 2) finish_watch(w);
  return true;
}

// Closes the unwatched children that ended and tries the thread pool again
// for the others. Called with the lock held.
void reap_unwatched() {
  std::vector<HANDLE>& list = *g_unwatched;
  for (size_t i = 0; i < list.size();) {
    if (WaitForSingleObject(list[i], 0) == WAIT_OBJECT_0) {
      CloseHandle(list[i]);
    } else if (!watch(list[i])) {
      ++i;
      continue;
    }
    list[i] = list.back();
    list.pop_back();
  }
}

bool has_separator(const std::string& name) { return name.find_first_of("/\\:") != std::string::npos; }

// True when the last part of the path has an extension ("tool.exe").
bool has_extension(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/:");
  const size_t dot = path.rfind(L'.');
  return dot != std::wstring::npos && (cut == std::wstring::npos || dot > cut);
}

bool is_batch_file(const std::wstring& path) {
  if (path.size() < 4) return false;
  std::wstring suffix = path.substr(path.size() - 4);
  for (wchar_t& c : suffix) c = static_cast<wchar_t>(towlower(c));
  return suffix == L".bat" || suffix == L".cmd";
}

bool is_file(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The path itself when it is a file, else the path with ".exe" when it had
// no extension and that is a file; "" when neither.
std::wstring existing_program(const std::wstring& path) {
  if (is_file(path)) return path;
  if (!has_extension(path) && is_file(path + L".exe")) return path + L".exe";
  return std::wstring();
}

// The program a bare name stands for along PATH (".exe" added when the name
// has no extension), or "". Only PATH's folders are searched, never the
// working directory; without PATH the system's own folders.
std::wstring search_path(const std::wstring& name) {
  std::wstring dirs;
  DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (n > 0) {
    dirs.resize(n);
    n = GetEnvironmentVariableW(L"PATH", dirs.data(), n);
    dirs.resize(n);
  }
  if (dirs.empty()) {
    wchar_t system[MAX_PATH + 1], windows[MAX_PATH + 1];
    const UINT s = GetSystemDirectoryW(system, MAX_PATH + 1);
    const UINT w = GetWindowsDirectoryW(windows, MAX_PATH + 1);
    if (s > 0 && s <= MAX_PATH) dirs = std::wstring(system, s);
    if (w > 0 && w <= MAX_PATH) dirs += L";" + std::wstring(windows, w);
  }
  std::wstring found(MAX_PATH + 1, L'\0');
  for (int round = 0; round < 2; ++round) {
    const DWORD got = SearchPathW(dirs.c_str(), name.c_str(), L".exe", static_cast<DWORD>(found.size()),
                                  found.data(), nullptr);
    if (got == 0) return std::wstring();
    if (got < found.size()) {
      found.resize(got);
      return is_file(found) ? found : std::wstring();
    }
    found.assign(got + 1, L'\0');  // more room, once
  }
  return std::wstring();
}

// The program argv[0] names, as a Windows path: beside `first_dir` first
// for a bare name, then along PATH; a name with a folder (or a drive) is
// taken as it is, relative to the working directory.
bool resolve_program(const std::string& name, const std::string& first_dir, std::wstring& program, std::string& why) {
  std::wstring wide;
  if (!tmx::platform::native_path(name.c_str(), wide)) {
    why = "the program's name is not UTF-8";
    return false;
  }
  if (has_separator(name)) {
    program = existing_program(wide);
  } else {
    std::wstring dir;
    if (!first_dir.empty() && tmx::platform::native_path(first_dir.c_str(), dir)) {
      if (dir.back() != L'\\') dir += L'\\';
      program = existing_program(dir + wide);
    }
    if (program.empty()) program = search_path(wide);
  }
  if (program.empty()) {
    why = tmx::platform::system_message(ERROR_FILE_NOT_FOUND);
    return false;
  }
  // Windows would start a batch file through the command interpreter,
  // which reads the arguments by its own rules (& | > run and redirect
  // things): no shell runs unasked. "cmd /c name.bat" runs one on purpose.
  if (is_batch_file(program)) {
    why = "a batch file runs only in the command interpreter (start it as cmd /c " + name + ")";
    return false;
  }
  return true;
}

// One argument as the C runtime (and CommandLineToArgvW) reads it back:
// quoted when it is empty or holds a blank or a quote; inside quotes a run of
// backslashes is doubled before a quote (which gets one more) and before the
// closing quote, and kept as it is elsewhere.
void append_argument(std::wstring& line, const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += word;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The command line of argv. The program's name is read by other rules (up
// to the first blank, or between quotes, with no escapes): it is quoted when
// it holds a blank, and cannot hold a quote (no Windows file name does).
bool command_line(const std::vector<std::string>& argv, std::wstring& line, std::string& why) {
  std::wstring word;
  if (!to_wide(argv[0], word)) {
    why = "the program's name is not UTF-8";
    return false;
  }
  if (word.find(L'"') != std::wstring::npos) {
    why = "the program's name holds a quote";
    return false;
  }
  line = word.find_first_of(L" \t") == std::wstring::npos ? word : L"\"" + word + L"\"";
  for (size_t i = 1; i < argv.size(); ++i) {
    if (!to_wide(argv[i], word)) {
      why = "argument " + std::to_string(i) + " is not UTF-8";
      return false;
    }
    line += L' ';
    append_argument(line, word);
  }
  if (line.size() >= 32767) {
    why = "the command line is longer than Windows allows (32767 characters)";
    return false;
  }
  return true;
}

// An inheritable copy of a handle for a child's standard stream; null when
// there is none to give.
HANDLE inheritable_copy(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// Starts the program with exactly the given standard handles inherited.
// The list of handles to inherit keeps out whatever else the program (or a
// library) left inheritable; a system without such lists gets the plain
// inheritance instead.
bool create_process(const std::wstring& program, std::wstring& line, HANDLE streams[3], PROCESS_INFORMATION& pi) {
  HANDLE list[3];
  DWORD count = 0;
  for (int i = 0; i < 3; ++i) {
    if (!streams[i]) continue;
    bool seen = false;
    for (DWORD j = 0; j < count; ++j) seen = seen || list[j] == streams[i];
    if (!seen) list[count++] = streams[i];
  }
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = streams[0];
  si.StartupInfo.hStdOutput = streams[1];
  si.StartupInfo.hStdError = streams[2];
  // A program without a console (a game started from the desktop) starts
  // console programs without a window of their own, as a program started
  // from a desktop on other systems runs them without a terminal.
  DWORD flags = CREATE_UNICODE_ENVIRONMENT | (GetConsoleWindow() ? 0 : CREATE_NO_WINDOW);
  std::vector<unsigned char> attributes;
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  if (count > 0 && size > 0) {
    attributes.resize(size);
    auto* attribute_list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (InitializeProcThreadAttributeList(attribute_list, 1, 0, &size)) {
      if (UpdateProcThreadAttribute(attribute_list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, list, count * sizeof(HANDLE),
                                    nullptr, nullptr)) {
        si.lpAttributeList = attribute_list;
      } else {
        DeleteProcThreadAttributeList(attribute_list);
      }
    }
  }
  BOOL ok = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, count > 0,
                           flags | (si.lpAttributeList ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr, nullptr,
                           &si.StartupInfo, &pi);
  DWORD error = ok ? 0 : GetLastError();
  if (si.lpAttributeList) {
    DeleteProcThreadAttributeList(si.lpAttributeList);
    if (!ok && error == ERROR_INVALID_PARAMETER) {
      // A handle the list does not take (an old console's pseudo handle):
      // once more with the plain inheritance.
      si.lpAttributeList = nullptr;
      si.StartupInfo.cb = sizeof si.StartupInfo;
      ok = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, count > 0, flags, nullptr, nullptr,
                          &si.StartupInfo, &pi);
      error = ok ? 0 : GetLastError();
    }
  }
  SetLastError(error);
  return ok != 0;
}

std::string env_value(const std::wstring& name) {
  std::wstring value(64, L'\0');
  for (;;) {
    SetLastError(0);
    const DWORD n = GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return std::string();  // unset (or set to nothing)
    if (n < value.size()) return narrow(std::wstring_view(value.data(), n));
    value.assign(n, L'\0');
  }
}

}  // namespace

int platform_spawn(const std::vector<std::string>& argv, int* output, std::string* error_text,
                   const std::string& first_dir) {
  if (output) *output = -1;
  platform_reap_ended_children();
  std::string why;
  auto fail = [&](const std::string& text) {
    if (error_text) *error_text = text;
    return -1;
  };
  if (argv.empty() || argv[0].empty()) return fail("empty command line");
  std::wstring program, line;
  if (!resolve_program(argv[0], first_dir, program, why) || !command_line(argv, line, why)) return fail(why);

  HANDLE read_end = nullptr, write_end = nullptr;
  if (output && !CreatePipe(&read_end, &write_end, nullptr, 0))
    return fail(tmx::platform::system_message(GetLastError()));
  HANDLE streams[3] = {inheritable_copy(GetStdHandle(STD_INPUT_HANDLE)),
                       inheritable_copy(output ? write_end : GetStdHandle(STD_OUTPUT_HANDLE)),
                       inheritable_copy(GetStdHandle(STD_ERROR_HANDLE))};
  PROCESS_INFORMATION pi{};
  const bool started = create_process(program, line, streams, pi);
  const DWORD error = started ? 0 : GetLastError();
  for (HANDLE h : streams)
    if (h) CloseHandle(h);
  if (write_end) CloseHandle(write_end);  // the child holds the only writing end now
  if (!started) {
    if (read_end) CloseHandle(read_end);
    return fail(tmx::platform::system_message(error));
  }
  CloseHandle(pi.hThread);
  const int pid = static_cast<int>(pi.dwProcessId);
  {
    ChildrenLock lock;
    (*g_children)[pid] = pi.hProcess;
  }
  if (output) *output = tmx::platform::descriptor_from_handle(read_end, true);
  return pid;
}

int platform_wait_child(int pid) {
  HANDLE h = take_child(pid);
  if (!h) return -1;  // none of ours, or waited for already
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(h, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(h, &code)) code = static_cast<DWORD>(-1);
  CloseHandle(h);
  // An exit code as the child gave it; one of the system's codes for a
  // crash (0xC0000005, ...) comes out negative.
  return static_cast<int>(code);
}

bool platform_reap_child_later(int pid) {
  HANDLE h = take_child(pid);
  if (!h) return false;
  if (watch(h)) return true;
  ChildrenLock lock;
  try {
    g_unwatched->push_back(h);
  } catch (...) {
    CloseHandle(h);  // no memory to keep it: the handle goes, the child runs on
  }
  return false;
}

void platform_reap_ended_children() {
  ChildrenLock lock;
  reap_unwatched();
}

void platform_read_all(int fd, std::string& out) {
  HANDLE h = tmx::platform::handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return;
  char buf[4096];
  for (;;) {
    DWORD n = 0;
    // A pipe whose writers all closed fails with ERROR_BROKEN_PIPE: the end.
    if (!ReadFile(h, buf, sizeof buf, &n, nullptr) || n == 0) break;
    out.append(buf, n);
  }
}

void platform_close_fd(int fd) {
  if (fd >= 0) _close(fd);
}

std::string platform_get_env(const std::string& name) {
  std::wstring wide;
  if (name.empty() || !to_wide(name, wide)) return std::string();
  return env_value(wide);
}

std::string platform_env_listing() {
  std::string all;
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return all;
  for (const wchar_t* e = block; *e; e += wcslen(e) + 1) {
    // Entries starting with "=" are the system's own (each drive's working
    // directory), no variables of the program.
    if (*e == L'=') continue;
    all += narrow(e);
    all += '\n';
  }
  FreeEnvironmentStringsW(block);
  return all;
}

// Both the process's environment (what children get and GetEnvironmentVariable
// reads) and the C runtime's copy (what getenv reads) change.
bool platform_set_env(const std::string& name, const std::string& value) {
  std::wstring wide_name, wide_value;
  if (!to_wide(name, wide_name) || !to_wide(value, wide_value) || wide_name.empty()) return false;
  if (!SetEnvironmentVariableW(wide_name.c_str(), wide_value.c_str())) return false;
  return _wputenv_s(wide_name.c_str(), wide_value.c_str()) == 0;
}

bool platform_unset_env(const std::string& name) {
  std::wstring wide_name;
  if (!to_wide(name, wide_name) || wide_name.empty()) return false;
  if (!SetEnvironmentVariableW(wide_name.c_str(), nullptr) && GetLastError() != ERROR_ENVVAR_NOT_FOUND) return false;
  // An empty value removes the runtime's entry.
  return _wputenv_s(wide_name.c_str(), L"") == 0;
}

// A console is a terminal; a file, a pipe or the NUL device is not (the
// runtime's _isatty says yes to NUL too).
bool platform_stdio_has_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) || GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

bool platform_stdin_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

std::string platform_find_program(const std::string& name) {
  if (name.empty()) return std::string();
  std::wstring wide;
  if (!tmx::platform::native_path(name.c_str(), wide)) return std::string();
  if (has_separator(name)) {
    const std::wstring found = existing_program(wide);
    if (found.empty()) return std::string();
    return found.size() == wide.size() ? name : name + ".exe";
  }
  return tmx::platform::engine_path(search_path(wide));
}

std::string platform_get_cwd() { return platform_current_dir(); }

bool platform_set_cwd(const std::string& dir) { return platform_set_current_dir(dir.c_str()); }
