/*
 * Gives a stdio stream that collects its writes in memory: open pairs it with a heap Buffer that
 * open_memstream keeps updated, and close ends both and returns the bytes.
 */
#include "platform/memory_stream.h"

#include <cstdlib>
#include <new>

namespace {

struct Buffer {
  char* data = nullptr;
  size_t size = 0;
};

}  // namespace

bool platform_memory_stream_open(PlatformMemoryStream& s) {
  auto* b = new (std::nothrow) Buffer();
  if (b == nullptr) return false;
  s.file = open_memstream(&b->data, &b->size);
  if (s.file == nullptr) {
    delete b;
    return false;
  }
  s.state = b;
  return true;
}

bool platform_memory_stream_close(PlatformMemoryStream& s, std::string& out) {
  out.clear();
  auto* b = static_cast<Buffer*>(s.state);
  bool ok = s.file != nullptr && b != nullptr;
  if (s.file != nullptr) ok = std::fclose(s.file) == 0 && ok;
  if (b != nullptr) {
    // The data pointer and size are final only once fclose has run, so the copy comes after it.
    if (ok && b->data != nullptr) out.assign(b->data, b->size);
    std::free(b->data);
    delete b;
  }
  s.file = nullptr;
  s.state = nullptr;
  return ok;
}
