// tamblix-fontimage: draws the characters of a TrueType or OpenType font into
// a font image that gfx_load_font reads: a grid of 16 cells across, codes
// 0..127 row by row in 8 rows (or 0..255 in 16 rows with --latin1), white
// glyphs whose alpha is their coverage on a transparent background, saved as
// an RGBA PNG.
//
// The engine measures each cell's inked columns (alpha above 0) for kerned
// text and uses the whole cell for unkerned text. So every glyph is drawn at
// its pen position in its cell: unkerned text then looks like the font's own
// spacing for a monospaced font, and kerned text packs the glyphs by their ink.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMinSize = 6;
constexpr int kMaxSize = 128;

const char kUsage[] =
    "usage: tamblix-fontimage [--size N] [--colour RRGGBB] [--outline] [--latin1] FONT OUT.png\n"
    "       tamblix-fontimage --help\n";

const char kHelp[] =
    "\n"
    "Draws the characters of FONT (a TrueType or OpenType file, e.g. one of\n"
    "/usr/share/fonts/truetype/dejavu/) into OUT.png, a font image for\n"
    "gfx_load_font: 16 cells across, the codes 0..127 row by row in 8 rows\n"
    "(wider than high), each glyph on its baseline at its pen position in its\n"
    "cell. Codes without a printable character (0..31, 127) stay empty. The\n"
    "glyphs are opaque where the font covers the pixel fully and partly\n"
    "transparent at their smoothed edges; the rest of the image is transparent.\n"
    "\n"
    "  --size N         the font's size in pixels (its em), 6..128; default 16\n"
    "  --colour RRGGBB  the glyphs' colour as red, green, blue in hexadecimal;\n"
    "                   default FFFFFF (white)\n"
    "  --outline        a one-pixel black outline around every glyph, so text\n"
    "                   stays readable on any background\n"
    "  --latin1         256 codes in 16 rows (the image is as high as wide or\n"
    "                   higher); the codes 160..255 hold the Latin-1\n"
    "                   characters, 128..159 stay empty\n"
    "\n"
    "The cell size follows from the font: as high as its tallest glyph and\n"
    "deepest descender together, as wide as its widest advance or glyph.\n"
    "Exit status: 0 written, 1 the font cannot be read or OUT.png cannot be\n"
    "written, 2 wrong arguments.\n";

int usage_error(const std::string& what) {
  std::fprintf(stderr, "tamblix-fontimage: %s\n%s", what.c_str(), kUsage);
  return 2;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "tamblix-fontimage: %s\n", what.c_str());
  return 1;
}

struct Options {
  int size = 16;
  uint8_t rgb[3] = {255, 255, 255};
  bool outline = false;
  bool latin1 = false;
  std::string font, out;
};

bool parse_int(const char* text, int& value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno || *end || v < -1000000 || v > 1000000) return false;
  value = int(v);
  return true;
}

bool parse_colour(const char* text, uint8_t (&rgb)[3]) {
  if (!text || std::strlen(text) != 6) return false;
  for (int i = 0; i < 6; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  const unsigned long v = std::strtoul(text, nullptr, 16);
  rgb[0] = uint8_t(v >> 16);
  rgb[1] = uint8_t(v >> 8);
  rgb[2] = uint8_t(v);
  return true;
}

// 0: parsed; 1: --help shown; 2: error (already reported).
int parse_args(int argc, char** argv, Options& o) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 1;
    } else if (a == "--size") {
      if (i + 1 >= argc) return usage_error("--size needs a number"), 2;
      if (!parse_int(argv[++i], o.size) || o.size < kMinSize || o.size > kMaxSize)
        return usage_error("--size needs a whole number of pixels from 6 to 128, not '" + std::string(argv[i]) + "'"),
               2;
    } else if (a == "--colour" || a == "--color") {
      if (i + 1 >= argc) return usage_error(a + " needs a colour RRGGBB"), 2;
      if (!parse_colour(argv[++i], o.rgb))
        return usage_error(a + " needs six hexadecimal digits RRGGBB, not '" + std::string(argv[i]) + "'"), 2;
    } else if (a == "--outline") {
      o.outline = true;
    } else if (a == "--latin1") {
      o.latin1 = true;
    } else if (a == "--") {
      for (++i; i < argc; ++i) files.push_back(argv[i]);
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error("unknown option '" + a + "'"), 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return usage_error("give the font file and the image to write"), 2;
  o.font = files[0];
  o.out = files[1];
  return 0;
}

// The whole font file; only a regular file is read (a named pipe would wait).
bool read_font_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "a folder, not a font file" : "not a regular file";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  bytes.resize(size_t(st.st_size));
  const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (got != bytes.size()) {
    why = "could not be read to its end";
    return false;
  }
  return true;
}

// One rendered glyph: its coverage bitmap and where it sits from the pen.
struct Glyph {
  bool present = false;
  int left = 0, top = 0;  // bitmap offset from the pen (x right, top above the baseline)
  int width = 0, rows = 0;
  int advance = 0;  // pixels
  std::vector<uint8_t> coverage;
};

// Removes what a failed write left at `path`, only when it is a regular
// file: a device or a pipe named as the output is never deleted.
void remove_partial_output(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
}

bool write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, std::string& why) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    remove_partial_output(path);  // no half-written image is left behind
    why = "the PNG could not be written";
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * w * 4]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(f) != 0) {
    why = std::strerror(errno);
    remove_partial_output(path);
    return false;
  }
  return true;
}

// The character a code stands for: ASCII, and with Latin-1 the codes 160..255.
uint32_t code_point(int code, bool latin1) {
  if (code < 33 || code == 127) return 0;  // controls and space: empty cells
  if (code < 127) return uint32_t(code);
  if (latin1 && code >= 160) return uint32_t(code);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  switch (parse_args(argc, argv, o)) {
    case 1:
      return 0;
    case 2:
      return 2;
    default:
      break;
  }

  std::vector<uint8_t> fontBytes;
  std::string why;
  if (!read_font_file(o.font, fontBytes, why)) return fail(o.font + ": " + why);

  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) return fail("the font library could not start");
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(lib, fontBytes.data(), FT_Long(fontBytes.size()), 0, &face)) {
    FT_Done_FreeType(lib);
    return fail(o.font + ": not a font file that can be read (TrueType, OpenType, Type 1, ...)");
  }
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(o.size))) {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return fail(o.font + ": has no size " + std::to_string(o.size) + " (a bitmap font of other sizes)");
  }

  const int codes = o.latin1 ? 256 : 128;
  std::vector<Glyph> glyphs(static_cast<size_t>(codes));
  int drawn = 0;
  for (int c = 0; c < codes; ++c) {
    const uint32_t cp = code_point(c, o.latin1);
    if (!cp) continue;
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (!index || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) continue;
    Glyph& g = glyphs[size_t(c)];
    g.present = true;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.rows = int(bm.rows);
    g.advance = int((slot->advance.x + 32) >> 6);
    g.coverage.assign(size_t(g.width) * size_t(g.rows), 0);
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x) {
        const uint8_t* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
        const uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
        g.coverage[size_t(y) * g.width + x] = v;
      }
    ++drawn;
  }
  std::string familyName = face->family_name ? face->family_name : "";
  if (face->style_name) familyName += std::string(" ") + face->style_name;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  if (!glyphs['A'].present && !glyphs['a'].present && !glyphs['0'].present)
    return fail(o.font + ": has no Latin letters or digits to draw");

  // The cell: the outline adds a pixel on every side.
  const int pad = o.outline ? 1 : 0;
  int minLeft = 0, maxRight = 1, maxTop = 1, maxBelow = 0;
  for (const Glyph& g : glyphs) {
    if (!g.present) continue;
    minLeft = std::min(minLeft, g.left);
    maxRight = std::max({maxRight, g.advance, g.left + g.width});
    if (g.rows > 0) {
      maxTop = std::max(maxTop, g.top);
      maxBelow = std::max(maxBelow, g.rows - g.top);
    }
  }
  const int originX = pad - minLeft;
  int cw = originX + maxRight + pad;
  const int baseline = pad + maxTop;
  int ch = baseline + maxBelow + pad;
  // The engine tells the two layouts apart by the image's shape.
  if (!o.latin1 && 2 * cw <= ch) cw = ch / 2 + 1;  // 16 x 8 cells must be wider than high
  if (o.latin1 && cw > ch) ch = cw;                // 16 x 16 cells must not be
  const int rows = o.latin1 ? 16 : 8;
  const int W = 16 * cw, H = rows * ch;
  // The largest picture the engine reads; only a font with absurd glyph
  // boxes gets near it.
  if (W > 32767 || H > 32767 || int64_t(W) * H > (int64_t(1) << 25))
    return fail(o.font + ": its glyphs would make an image of " + std::to_string(W) + " x " + std::to_string(H) +
                ", larger than the engine reads");

  // Coverage first (glyph, outline), then the colours.
  std::vector<uint8_t> fill(size_t(W) * H, 0);
  for (int c = 0; c < codes; ++c) {
    const Glyph& g = glyphs[size_t(c)];
    const int x0 = cw * (c % 16) + originX + g.left, y0 = ch * (c / 16) + baseline - g.top;
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x) fill[size_t(y0 + y) * W + x0 + x] = g.coverage[size_t(y) * g.width + x];
  }
  std::vector<uint8_t> rgba(size_t(W) * H * 4, 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t a = fill[size_t(y) * W + x];
      uint8_t edge = 0;
      if (o.outline) {
        // Outline pixels stay inside their own cell.
        const int cx0 = x - x % cw, cy0 = y - y % ch;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < cx0 || ny < cy0 || nx >= cx0 + cw || ny >= cy0 + ch) continue;
            edge = std::max(edge, fill[size_t(ny) * W + nx]);
          }
      }
      uint8_t* px = &rgba[(size_t(y) * W + x) * 4];
      // The glyph over its black outline.
      const int alpha = a + edge * (255 - a) / 255;
      if (alpha == 0) continue;
      for (int i = 0; i < 3; ++i) px[i] = uint8_t(o.rgb[i] * a / alpha);
      px[3] = uint8_t(alpha);
    }
  if (!write_png(o.out, W, H, rgba, why)) return fail(o.out + ": " + why);
  std::printf("%s: %s at %d px, %d x %d cells of %d x %d, %d glyphs\n", o.out.c_str(), familyName.c_str(), o.size, 16,
              rows, cw, ch, drawn);
  return 0;
}
