// Compares two PNG pictures pixel by pixel with a tolerance: the screenshot a
// program wrote against the picture kept beside its source. Software
// rendering may round a channel differently on another machine, so a pixel
// counts as equal when every channel (R, G, B, A) is within `channel_tolerance`,
// and the pictures match when at least `min_equal_share` of the pixels do.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top-down, 4 bytes a pixel
};

// False with the reason in `error` when the file is missing or not a PNG.
bool picture_read(const std::string& path, Picture& out, std::string& error);

struct PictureDifference {
  bool same_size = false;
  int64_t pixels = 0;                              // pixels of one picture
  int64_t different = 0;                           // pixels with a channel beyond the tolerance
  int largest_step = 0;                            // the largest difference of one channel
  int first_x = -1, first_y = -1;                  // the first different pixel, row by row
  int left = 0, top = 0, right = -1, bottom = -1;  // the box around all different pixels
};

PictureDifference picture_difference(const Picture& got, const Picture& want, int channel_tolerance);

// The verdict with the limits the example tests use (99.5 % of the pixels
// within +-2 on every channel); `report` says what differs, in one line.
bool pictures_match(const Picture& got, const Picture& want, std::string& report);

// A picture for a person: `got` dimmed, the different pixels in full red.
// Only for pictures of the same size.
bool picture_write_difference(const std::string& path, const Picture& got, const Picture& want);
