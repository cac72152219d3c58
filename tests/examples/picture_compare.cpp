/*
 * Reads PNG files into 8-bit RGBA buffers with libpng's simplified API, counts the pixels whose
 * channels differ beyond a tolerance, turns that count into a match verdict with a one-line
 * report, and can write a picture marking the differences. picture_difference and
 * picture_write_difference both test pixels through pixel_differs, so the red pixels in the
 * written picture are exactly the ones counted in the report.
 */
#include "picture_compare.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kChannelTolerance = 2;
// At least 99.5 % of pixels must be equal: in a 100x100 picture, 9950 of 10000, so up to 50 may
// differ.
constexpr double kMinEqualShare = 0.995;

// All four channels are checked without stopping early, so `largest` ends up as the largest step
// over every channel; it only ever grows.
bool pixel_differs(const uint8_t* a, const uint8_t* b, int tolerance, int& largest) {
  bool differs = false;
  for (int c = 0; c < 4; ++c) {
    const int step = std::abs(static_cast<int>(a[c]) - static_cast<int>(b[c]));
    largest = std::max(largest, step);
    if (step > tolerance) differs = true;
  }
  return differs;
}

}  // namespace

bool picture_read(const std::string& path, Picture& out, std::string& error) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    error = "cannot read " + path + ": " + img.message;
    return false;
  }
  // The format is set after the header is read, so libpng converts any PNG to RGBA; PNG_IMAGE_SIZE
  // depends on it, so it must come before sizing the buffer.
  img.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.rgba.assign(PNG_IMAGE_SIZE(img), 0);
  if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
    error = "cannot decode " + path + ": " + img.message;
    png_image_free(&img);
    return false;
  }
  return true;
}

PictureDifference picture_difference(const Picture& got, const Picture& want, int channel_tolerance) {
  PictureDifference d;
  d.same_size = got.width == want.width && got.height == want.height;
  if (!d.same_size) return d;
  d.pixels = static_cast<int64_t>(got.width) * got.height;
  // The box starts inverted (left = width, right = -1) so min/max shrink it onto the first
  // difference; with none it stays empty.
  d.left = got.width;
  d.top = got.height;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      const size_t at = (static_cast<size_t>(y) * got.width + x) * 4;
      if (!pixel_differs(&got.rgba[at], &want.rgba[at], channel_tolerance, d.largest_step)) continue;
      // The post-increment records the first position only for the first different pixel, in row
      // order.
      if (d.different++ == 0) {
        d.first_x = x;
        d.first_y = y;
      }
      d.left = std::min(d.left, x);
      d.top = std::min(d.top, y);
      d.right = std::max(d.right, x);
      d.bottom = std::max(d.bottom, y);
    }
  }
  return d;
}

bool pictures_match(const Picture& got, const Picture& want, std::string& report) {
  const PictureDifference d = picture_difference(got, want, kChannelTolerance);
  if (!d.same_size) {
    report = "the picture is " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", expected " +
             std::to_string(want.width) + "x" + std::to_string(want.height);
    return false;
  }
  // A 0x0 picture never matches, since `d.pixels > 0` fails.
  const bool match = d.pixels > 0 && (d.pixels - d.different) >= kMinEqualShare * static_cast<double>(d.pixels);
  report = std::to_string(d.different) + " of " + std::to_string(d.pixels) + " pixels differ by more than " +
           std::to_string(kChannelTolerance) + " (largest step " + std::to_string(d.largest_step) + ")";
  if (d.different > 0) {
    report += ", the first at (" + std::to_string(d.first_x) + ", " + std::to_string(d.first_y) + "), all within (" +
              std::to_string(d.left) + ", " + std::to_string(d.top) + ")-(" + std::to_string(d.right) + ", " +
              std::to_string(d.bottom) + ")";
  }
  return match;
}

bool picture_write_difference(const std::string& path, const Picture& got, const Picture& want) {
  if (got.width != want.width || got.height != want.height || got.width == 0) return false;
  std::vector<uint8_t> px(got.rgba.size());
  int largest = 0;
  for (size_t at = 0; at < px.size(); at += 4) {
    const bool differs = pixel_differs(&got.rgba[at], &want.rgba[at], kChannelTolerance, largest);
    // A different pixel becomes pure red; an equal one keeps `got` at a quarter brightness, e.g.
    // 200 becomes 50. Alpha is always opaque.
    for (int c = 0; c < 3; ++c) px[at + c] = differs ? (c == 0 ? 255 : 0) : got.rgba[at + c] / 4;
    px[at + 3] = 255;
  }
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(got.width);
  img.height = static_cast<png_uint_32>(got.height);
  img.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}
