// docs-pictures: draws the pictures of the reference's topic pages with the
// engine itself, one picture per run:
//
//   docs-pictures --frames 1 --screenshot OUT.png -- alpha-modes MEDIA_DIR
//   docs-pictures --frames 1 --screenshot OUT.png -- font-grid MEDIA_DIR
//
// MEDIA_DIR holds smalfont.png (the sample media). The target docs_pictures
// runs both under a virtual display and writes docs/images/.
#include <cmath>
#include <string>

#include "tamblix.h"

namespace {

std::string g_picture;
std::string g_media;

// Colours are 0xBBGGRR: blue in the high byte, red in the low one.
constexpr int kWhite = 0xFFFFFF;
constexpr int kYellow = 0x00E0FF;
constexpr int kDarkBlue = 0x502010;
constexpr int kLightGrey = 0xC8C8C8;
constexpr int kGridBlue = 0xA06030;

constexpr int kDiscSlot = 1;
constexpr int kFontSlot = 2;

void settings() {
  if (g_picture == "font-grid") {
    g_program_settings = {720, 580, 0, 0, 60, 0, 0};
  } else {
    g_program_settings = {760, 250, 0, 0, 60, 0, 0};
  }
  rt_app_name() = BasicString("docs-pictures");
}

BasicString media(const char* name) { return BasicString((g_media + "/" + name).c_str()); }

void frame_rect(int x, int y, int w, int h, int colour) {
  gfx_draw_line(x, y, x + w, y, colour);
  gfx_draw_line(x + w, y, x + w, y + h, colour);
  gfx_draw_line(x + w, y + h, x, y + h, colour);
  gfx_draw_line(x, y + h, x, y, colour);
}

void print_centred(const char* text, int cx, int y) {
  const BasicString s(text);
  gfx_print(s, cx - gfx_text_width(s, 1) / 2, y, 1);
}

// An orange disc, opaque in the middle and fading out to its rim, in a
// square whose corners are fully transparent dark grey.
void make_disc() {
  const int n = 96;
  BasicArray<int32_t> px;
  arr_dim(px, n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double d = std::hypot(x - n / 2 + 0.5, y - n / 2 + 0.5) / (n / 2);
      const double a = d < 0.5 ? 1.0 : (d < 1.0 ? (1.0 - d) / 0.5 : 0.0);
      const int alpha = int(std::lround(a * 255));
      // Bytes from the lowest: red, green, blue, alpha.
      const int r = alpha ? 255 : 40, g = alpha ? 140 : 40, b = alpha ? 30 : 40;
      px(y * n + x) = int32_t(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(alpha) << 24);
    }
  gfx_mem_to_sprite(px, kDiscSlot, n, n);
}

void draw_alpha_modes() {
  make_disc();
  struct Column {
    double mode;
    const char* value;
    const char* name;
  };
  const Column columns[] = {{0, "0", "opaque"},
                            {-1, "-1", "blended"},
                            {-0.5, "-0.5", "blended 50%"},
                            {1, "1", "additive"},
                            {0.5, "0.5", "additive 50%"}};
  for (int i = 0; i < 5; ++i) {
    const int x = i * 152;
    // The background of each column: dark blue on the left, light grey on
    // the right, so what a mode does over dark and light shows at once.
    gfx_alpha_mode(0);
    gfx_draw_rect(x + 6, 10, 70, 160, kDarkBlue);
    gfx_draw_rect(x + 76, 10, 70, 160, kLightGrey);
    gfx_alpha_mode(columns[i].mode);
    gfx_draw_sprite(kDiscSlot, x + 28, 42);
    gfx_alpha_mode(-1);
    print_centred(columns[i].value, x + 76, 182);
    print_centred(columns[i].name, x + 76, 208);
  }
}

void draw_font_grid() {
  // The font image as a sprite, drawn three times its size with the cell
  // grid over it; a few cells are framed with their codes.
  gfx_set_transparency(-1);
  gfx_load_sprite(media("smalfont.png"), kFontSlot);
  int w = 0, h = 0;
  gfx_get_sprite_size(kFontSlot, w, h);
  const int k = 3, cw = w / 16, ch = h / 8;
  const int left = 60, top = 40;
  gfx_smooth_shading(0);
  gfx_draw_rect(left, top, w * k, h * k, kDarkBlue);
  gfx_draw_sprite_scaled(kFontSlot, left, top, w * k, h * k);
  for (int c = 0; c <= 16; ++c) gfx_draw_line(left + c * cw * k, top, left + c * cw * k, top + h * k, kGridBlue);
  for (int r = 0; r <= 8; ++r) gfx_draw_line(left, top + r * ch * k, left + w * k, top + r * ch * k, kGridBlue);
  // Column numbers above, the code of each row's first cell on the left.
  for (int c = 0; c < 16; ++c) print_centred(std::to_string(c).c_str(), left + c * cw * k + cw * k / 2, top - 24);
  for (int r = 0; r < 8; ++r) {
    const BasicString s(std::to_string(16 * r).c_str());
    gfx_print(s, left - 8 - gfx_text_width(s, 1), top + r * ch * k + ch * k / 2 - 8, 1);
  }
  const int marked[] = {'0', 'A', 'W', 'i', 'j', '~'};
  for (int code : marked) {
    const int col = code % 16, row = code / 16;
    frame_rect(left + col * cw * k, top + row * ch * k, cw * k, ch * k, kYellow);
    frame_rect(left + col * cw * k + 1, top + row * ch * k + 1, cw * k - 2, ch * k - 2, kYellow);
  }
  const int y = top + h * k + 12;
  const std::string size = std::to_string(w) + " x " + std::to_string(h) + " pixels: 16 x 8 cells of " +
                           std::to_string(cw) + " x " + std::to_string(ch);
  gfx_print(BasicString(size.c_str()), left, y, 1);
  gfx_print(BasicString("code = 16 x row + column"), left, y + 22, 1);
  gfx_print(BasicString("framed: '0' 48, 'A' 65, 'W' 87, 'i' 105, 'j' 106, '~' 126"), left, y + 44, 1);
}

double pictures_main() {
  gfx_load_font(media("smalfont.png"), 0);
  gfx_set_font(0, 1.0);
  if (g_picture == "font-grid") {
    draw_font_grid();
  } else {
    draw_alpha_modes();
  }
  sys_show_screen();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 2 < argc; ++i)
    if (std::string(argv[i]) == "--") {
      g_picture = argv[i + 1];
      g_media = argv[i + 2];
    }
  static const TamblixProgram program{&settings, &pictures_main, nullptr, true};
  return run_program(argc, argv, program);
}
