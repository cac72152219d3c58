// A display of the test program's own for a whole test program. On X11 a
// private X server (Xvfb) started before the first test on a display number
// nobody else uses and stopped after the last; DISPLAY points at it while
// the tests run. On Windows the desktop the tests run on (under Wine, the
// display of the Wine session): nothing is started, and the size is the
// desktop's. Implemented per system in tests/common/<system>/private_display.cpp.
#pragma once
#include <gtest/gtest.h>

#include <string>

class PrivateDisplay : public ::testing::Environment {
 public:
  // screen: the screen geometry asked for, e.g. "1280x800x24".
  explicit PrivateDisplay(std::string screen);

  void SetUp() override;
  void TearDown() override;

  const std::string& display() const { return display_; }
  // The size of the screen the tests' windows are on.
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::string screen_;
  std::string display_;
  int width_ = 0, height_ = 0;
  long pid_ = -1;
};
