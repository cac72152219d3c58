// What the sound device has played: the bytes SDL's disk driver wrote for it
// (signed 16-bit stereo frames), read while the device runs. One
// implementation per system: posix/device_output.cpp reads the driver's file;
// win32/device_output.cpp keeps a copy of every buffer the mixer hands to the
// driver, since the driver's file on Windows is open for no one else while
// the device writes it (SDL opens it without sharing).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

// Starts following the output of the device open now, which writes `file`.
void device_output_start(const std::string& file);
// Stops following it (before the device closes).
void device_output_stop();
// Everything played since the device opened.
std::vector<uint8_t> device_output_bytes();
// How many bytes of it there are.
size_t device_output_size();

}  // namespace audiotest
