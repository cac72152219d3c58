// A C stream that collects what is written to it, for the program's
// callbacks that write through a std::FILE* (the state writer).
#pragma once
#include <cstdio>
#include <string>

struct PlatformMemoryStream {
  std::FILE* file = nullptr;  // open for writing while the stream is open
  void* state = nullptr;      // the platform's own record
};

// Opens the stream (binary: the bytes come back as they were written); false
// when it cannot, with `s.file` null.
bool platform_memory_stream_open(PlatformMemoryStream& s);
// Closes the stream and gives everything written to it in `out`; false (and
// `out` empty) when it cannot be read back. Always releases the stream.
bool platform_memory_stream_close(PlatformMemoryStream& s, std::string& out);
