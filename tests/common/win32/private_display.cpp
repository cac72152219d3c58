// The display of a test program on Windows (tests/common/private_display.h):
// the desktop it runs on. Nothing is started; the tests see the desktop's size
// (under Wine the Wine session's display, which tools/wine-run provides).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "tests/common/private_display.h"

PrivateDisplay::PrivateDisplay(std::string screen) : screen_(std::move(screen)) {}

void PrivateDisplay::SetUp() {
  width_ = GetSystemMetrics(SM_CXSCREEN);
  height_ = GetSystemMetrics(SM_CYSCREEN);
  display_ = "desktop";
  ASSERT_GT(width_, 0) << "no desktop";
}

void PrivateDisplay::TearDown() {}
