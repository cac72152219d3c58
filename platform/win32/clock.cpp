// The clock on Windows: the performance counter, the tick count, and sleeps
// on a waitable timer.
#include "platform/clock.h"

#include "platform/win32/system_headers.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// Counts per second, or -1; read once: it never changes while the system runs.
int64_t frequency() {
  static const int64_t f = [] {
    LARGE_INTEGER v;
    return QueryPerformanceFrequency(&v) && v.QuadPart > 0 ? static_cast<int64_t>(v.QuadPart) : int64_t{-1};
  }();
  return f;
}

// This thread's timer for sleeps to a deadline: a high-resolution one where
// the system has it (its wake-ups are late by well under a millisecond), else
// none. A plain waitable timer follows the system tick (up to 15.6 ms), no
// better than Sleep, so the frame limiter then does without.
HANDLE deadline_timer() {
  thread_local HANDLE timer = nullptr;
  thread_local bool tried = false;
  if (!tried) {
    tried = true;
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  }
  return timer;
}

}  // namespace

bool platform_counter_frequency(int64_t* frequency_out) {
  const int64_t f = frequency();
  if (f <= 0) return false;
  *frequency_out = f;
  return true;
}

int64_t platform_counter() {
  LARGE_INTEGER c;
  return QueryPerformanceCounter(&c) ? c.QuadPart : 0;
}

uint32_t platform_tick_count() { return static_cast<uint32_t>(GetTickCount()); }

void platform_sleep_ms(int ms) {
  if (ms <= 0) {
    // Gives the rest of the time slice to any thread ready to run.
    Sleep(0);
    return;
  }
  Sleep(static_cast<DWORD>(ms));
}

bool platform_sleep_until_counter(int64_t counter) {
  const int64_t f = frequency();
  if (f <= 0) return false;
  HANDLE timer = deadline_timer();
  if (!timer) return false;
  for (;;) {
    const int64_t remaining = counter - platform_counter();
    if (remaining <= 0) return true;
    // Counts to 100-nanosecond units, rounded up; negative: relative to now.
    const long double units = static_cast<long double>(remaining) * 1.0e7L / static_cast<long double>(f);
    const int64_t due_units = units > 9.0e17L ? static_cast<int64_t>(9.0e17) : static_cast<int64_t>(units) + 1;
    LARGE_INTEGER due;
    due.QuadPart = -due_units;
    if (!SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) return false;
    if (WaitForSingleObject(timer, INFINITE) != WAIT_OBJECT_0) return false;
    // A timer may fire a hair before the counter reaches the deadline: the
    // loop sleeps the rest.
  }
}
