// compare_pictures GOT.png WANT.png [DIFF.png]
//
// For example tests written as scripts: exits 0 when the pictures match
// within the tolerance of the example tests, 1 when they differ (and writes
// DIFF.png, the different pixels in red, when asked), 2 when one cannot be
// read. Says what differs on standard output.
#include <cstdio>
#include <string>

#include "picture_compare.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: compare_pictures GOT.png WANT.png [DIFF.png]\n");
    return 2;
  }
  Picture got, want;
  std::string error;
  if (!picture_read(argv[1], got, error) || !picture_read(argv[2], want, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  std::string report;
  const bool match = pictures_match(got, want, report);
  std::printf("%s: %s\n", match ? "match" : "DIFFERENT", report.c_str());
  if (!match && argc == 4 && picture_write_difference(argv[3], got, want)) std::printf("differences: %s\n", argv[3]);
  return match ? 0 : 1;
}
