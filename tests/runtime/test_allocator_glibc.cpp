// The C library's allocator (glibc's malloc) as the platform sets it up for
// long runs: what only that allocator has.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

#include "platform/process_info.h"

// Once a large block has been mapped and freed, a later large block is still
// served from a mapping of its own rather than cut from the heap, where the
// hole it leaves would stay resident.
TEST(Allocator, AFreedLargeBlockDoesNotMoveLaterLargeBlocksOntoTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator replaces the system's";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer's allocator replaces the system's";
#endif
#endif
  platform_keep_allocator_thresholds();
  static void* volatile sink;
  sink = std::malloc(8 << 20);
  std::free(sink);
  const size_t mapped = mallinfo2().hblks;
  sink = std::malloc(512 << 10);
  EXPECT_EQ(mallinfo2().hblks, mapped + 1);
  std::free(sink);
}
