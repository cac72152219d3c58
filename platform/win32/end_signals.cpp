// The console's requests to end (Ctrl+C, Ctrl+Break, the console window
// closed, the user logging off, the system shutting down), honoured as the
// POSIX half honours SIGINT and SIGTERM.
//
// Ctrl+C counts as SIGINT (2); everything else as SIGTERM (15): an
// immediate end exits with 130 or 143, as it does on POSIX systems.
//
// The system calls the handler on a thread of its own for every event. The
// first request is recorded and a one-shot timer of the thread pool is the
// watchdog: when the engine has not taken the request two seconds later, the
// process ends at once. For a closed window, log-off and shut-down the
// system ends the process as soon as the handler returns (or after about
// five seconds), so there the handler does not return: it waits while the
// engine ends in order, and the engine's exit ends the process.
#include "platform/end_signals.h"

#include <signal.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/win32/system_headers.h"
#include "platform/win32/system_text.h"

namespace {

// Milliseconds without an event pump after which a request ends at once.
constexpr long long kStaleMs = 1000;
// Milliseconds a recorded request may wait to be taken.
constexpr DWORD kWatchdogMs = 2000;

std::atomic<long long> g_heartbeat_ms{-1};  // -1: no event pump yet
std::atomic<int> g_requests{0};             // requests received
std::atomic<int> g_pending{0};              // the signal number of a request not yet taken
std::atomic<bool> g_taken{false};           // the engine took a request
std::wstring* g_log_path = nullptr;         // where the line of an immediate end goes; never freed

long long now_ms() { return static_cast<long long>(GetTickCount64()); }

void append_line(HANDLE h, const std::string& line) {
  DWORD written = 0;
  if (h != nullptr && h != INVALID_HANDLE_VALUE) WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

[[noreturn]] void end_now(int sig, const char* why) {
  const std::string line = "ended at once by signal " + std::to_string(sig) + ": " + why + "\n";
  if (g_log_path) {
    // The log's writer holds it for a moment at a time: a few tries.
    for (int attempt = 0; attempt < 5; ++attempt) {
      HANDLE h = CreateFileW(g_log_path->c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        append_line(h, line);
        CloseHandle(h);
        break;
      }
      Sleep(10);
    }
  }
  append_line(GetStdHandle(STD_ERROR_HANDLE), line);
  // Like _exit: no atexit work, no library clean-up; threads holding locks
  // cannot hold the end up.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(128 + sig));
  ExitProcess(static_cast<UINT>(128 + sig));  // not reached
}

void CALLBACK watchdog(void*, BOOLEAN) {
  const int sig = g_pending;
  if (sig != 0 && !g_taken) end_now(sig, "the request to end was not taken within two seconds");
}

// A request to end with the signal's meaning: ends the process at once, or
// records it for the engine and starts the watchdog.
void request_end(int sig) {
  const int count = g_requests.fetch_add(1) + 1;
  if (count >= 2) end_now(sig, "a second request to end");
  const long long beat = g_heartbeat_ms.load(std::memory_order_relaxed);
  if (beat < 0 || now_ms() - beat > kStaleMs) end_now(sig, "no frame for a second");
  g_pending = sig;
  HANDLE timer = nullptr;
  CreateTimerQueueTimer(&timer, nullptr, watchdog, nullptr, kWatchdogMs, 0, WT_EXECUTEONLYONCE);
}

BOOL WINAPI console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      request_end(SIGINT);
      return TRUE;
    case CTRL_BREAK_EVENT:
      request_end(SIGTERM);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      request_end(SIGTERM);
      // Returning would end the process now: the engine's exit (or the
      // watchdog) ends it.
      for (;;) Sleep(INFINITE);
    default: return FALSE;
  }
}

// The C runtime's SIGINT and SIGTERM (raise, and the runtime's own console
// handler) come here too.
void runtime_signal(int sig) {
  signal(sig, runtime_signal);  // the runtime resets a handler when it runs it
  request_end(sig);
}

}  // namespace

void platform_end_signals_install(const char* log_path) {
  delete g_log_path;
  g_log_path = nullptr;
  std::wstring wide;
  if (log_path && tmx::platform::native_path(log_path, wide)) g_log_path = new std::wstring(wide);
  // The runtime's handlers first: libraries that install theirs only where
  // none is set then leave these alone. The console handler, registered
  // last, is called before the runtime's own.
  signal(SIGINT, runtime_signal);
  signal(SIGTERM, runtime_signal);
  SetConsoleCtrlHandler(console_event, TRUE);
}

void platform_end_signals_heartbeat() { g_heartbeat_ms.store(now_ms(), std::memory_order_relaxed); }

int platform_end_signal_take() {
  const int sig = g_pending;
  if (sig == 0 || g_taken) return 0;
  g_taken = true;
  return sig;
}
