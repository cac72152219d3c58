// SDL's disk driver opens its file on Windows without sharing it, so nothing
// can read it while the device runs. The same bytes are taken one step
// earlier instead: the mixer's post-mix hook sees each finished buffer just
// before the driver writes it (the device takes the mixer's format as it is:
// no conversion lies between them).
#include "tests/audio/device_output.h"

#include <SDL_mixer.h>

#include <mutex>

namespace audiotest {

namespace {
std::mutex g_lock;
std::vector<uint8_t> g_bytes;

void SDLCALL keep_buffer(void*, Uint8* stream, int len) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (len > 0) g_bytes.insert(g_bytes.end(), stream, stream + len);
}
}  // namespace

void device_output_start(const std::string&) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_bytes.clear();
  }
  Mix_SetPostMix(keep_buffer, nullptr);
}

void device_output_stop() {
  Mix_SetPostMix(nullptr, nullptr);
  std::lock_guard<std::mutex> hold(g_lock);
  g_bytes.clear();
  g_bytes.shrink_to_fit();
}

std::vector<uint8_t> device_output_bytes() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_bytes;
}

size_t device_output_size() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_bytes.size();
}

}  // namespace audiotest
