/// \file
/// \brief 2-D graphics: colours, sprite slots and images, drawing, primitives, polygon batches, blending, fonts,
/// surfaces, the viewport and the frame clear.
///
/// Coordinates are pixels of the current drawing target (the window's back buffer or a surface), with the origin
/// at its top-left corner, x to the right and y downwards. Colours are one `int` each, 0xBBGGRR (see
/// #gfx_rgb). Sprites live in numbered slots that the program chooses; loading into a slot frees what it held.
#pragma once
#include <cstdint>

#include "tamblix/array.h"

class BasicString;

/// \addtogroup graphics
/// @{

/// \name Colours
/// A colour is one `int` holding R + 256 x G + 65536 x B, each part 0..255: written in hexadecimal it reads
/// 0xBBGGRR, so red is 0x0000FF and blue 0xFF0000 (the reverse of the usual web order). The byte above blue is
/// not used. Every command that takes a colour reads it this way, and gfx_get_pixel() gives one back.
/// @{

/// Builds a colour from its red, green and blue parts, each 0..255 (a part below 0 counts as 0, one above 255 as
/// 255). Usable in constant expressions.
///
/// \param r  red, 0..255
/// \param g  green, 0..255
/// \param b  blue, 0..255
/// \return the colour r + 256 x g + 65536 x b (0xBBGGRR)
/// \par Example
/// \code constexpr int kSky = gfx_rgb(100, 149, 237);  // 0xED9564 \endcode
constexpr int gfx_rgb(int r, int g, int b) {
  auto part = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  return part(r) | part(g) << 8 | part(b) << 16;
}

inline constexpr int TMX_BLACK = gfx_rgb(0, 0, 0);             ///< black, 0x000000
inline constexpr int TMX_WHITE = gfx_rgb(255, 255, 255);       ///< white, 0xFFFFFF
inline constexpr int TMX_RED = gfx_rgb(255, 0, 0);             ///< red, 0x0000FF
inline constexpr int TMX_GREEN = gfx_rgb(0, 255, 0);           ///< green, 0x00FF00
inline constexpr int TMX_BLUE = gfx_rgb(0, 0, 255);            ///< blue, 0xFF0000
inline constexpr int TMX_YELLOW = gfx_rgb(255, 255, 0);        ///< yellow (red + green), 0x00FFFF
inline constexpr int TMX_CYAN = gfx_rgb(0, 255, 255);          ///< cyan (green + blue), 0xFFFF00
inline constexpr int TMX_MAGENTA = gfx_rgb(255, 0, 255);       ///< magenta (red + blue), 0xFF00FF
inline constexpr int TMX_ORANGE = gfx_rgb(255, 165, 0);        ///< orange, 0x00A5FF
inline constexpr int TMX_GREY = gfx_rgb(128, 128, 128);        ///< middle grey, 0x808080
inline constexpr int TMX_DARK_GREY = gfx_rgb(64, 64, 64);      ///< dark grey, 0x404040
inline constexpr int TMX_LIGHT_GREY = gfx_rgb(192, 192, 192);  ///< light grey, 0xC0C0C0
/// The sprite colour key in force at start-up: (255, 0, 128), 0x8000FF. Pixels of that colour in a later loaded
/// BMP or RGB PNG become transparent, and primitives drawn in it are invisible while blending is on; see
/// gfx_set_transparency().
inline constexpr int TMX_DEFAULT_SPRITE_KEY = gfx_rgb(255, 0, 128);
/// @}

// ---- commands the game relies on (names and signatures are fixed) ----

/// \name Sizes, surfaces and sprite images
/// @{

/// Gives the size of the display in pixels: the desktop recorded when the window was created, or the display
/// mode's size while the program runs fullscreen.
///
/// \param[out] width   display width in pixels
/// \param[out] height  display height in pixels
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code double w, h; gfx_get_screen_size(w, h); sys_set_screen(int(w * 0.9), int(h * 0.9), 0); \endcode
void gfx_get_screen_size(double& width, double& height);
/// \copydoc gfx_get_screen_size(double&, double&)
void gfx_get_screen_size(int& width, int& height);

/// Makes off-screen surface `screen` whose pixels are the image of sprite slot `slot`: draw into it after
/// gfx_use_screen(screen), and draw it anywhere like any sprite of that slot. The slot's old image is freed; the
/// surface starts fully transparent (every pixel 0, alpha 0). Any drawing into a surface ends: the window's back
/// buffer is the drawing target afterwards. Making a surface again under the same number replaces it.
///
/// \param screen  surface number 0..31
/// \param slot    sprite slot 0..65536 that shows the surface
/// \param width   width in pixels, at least 1 (the texture behind it is the next power of two)
/// \param height  height in pixels, at least 1
/// \return 1 when the surface was made, 0 otherwise
/// \par Errors
/// Clears the error code first. 0 comes with error 7 (#TMX_ERR_OUT_OF_MEMORY) and a line in the error log for a
/// screen outside 0..31, a slot outside 0..65536, a size below 1 x 1 or above what a texture can hold, or a
/// surface the graphics driver could not make (the slot is then empty). The program goes on.
/// \par Example
/// \code if (!gfx_create_screen(0, kPlayfield, 640, 400)) sys_end(); \endcode
int gfx_create_screen(int screen, int slot, int width, int height);

/// Sends later drawing to surface `screen`, or back to the window's back buffer. On a surface the coordinates are
/// the surface's pixels (origin at its top-left), the viewport covers the whole surface and the orientation does
/// not apply. sys_show_screen() always ends drawing into a surface.
///
/// \param screen  surface 0..31 made by gfx_create_screen(); negative: the window's back buffer (its viewport is
///                reset to the whole window)
/// \par Errors
/// A screen above 31, or one without a surface, leaves drawing on the back buffer with error 7
/// (#TMX_ERR_OUT_OF_MEMORY) and a line in the error log. The program goes on.
/// \par Example
/// \code gfx_use_screen(0); gfx_draw_sprite(kHero, x, y); gfx_use_screen(-1); \endcode
void gfx_use_screen(int screen);

/// Loads an image file (BMP, PNG or JPEG) into sprite slot `slot`, whose old image is freed first. The file is
/// looked up like every media file: on disk, relative to the working directory (the program's folder), then in
/// the media packed onto the program. Pixels of the sprite colour key (gfx_set_transparency(), by default
/// #TMX_DEFAULT_SPRITE_KEY) become transparent in BMP and RGB PNG images; PNG images with an alpha channel keep
/// their own alpha; JPEG images are opaque. An image may be at most 32767 pixels a side and 2^25 pixels in all.
///
/// Slots 0..65503 are the program's; 65504..65535 hold the pictures of fonts 0..31 (loading there replaces that
/// font's picture) and 65536 is accepted too.
///
/// The image loads (gfx_load_sprite, gfx_load_anim, gfx_load_bump_texture) clear the error code first and free
/// the slot; an empty name stops there (the slot stays empty, no error).
///
/// \param file  file name, e.g. "Media/hero.png"
/// \param slot  sprite slot 0..65536
/// \par Errors
/// A slot outside 0..65536: error 7 (#TMX_ERR_OUT_OF_MEMORY). A file that is missing or that no reader accepts
/// (BMP, PNG, JPEG): error 3 (#TMX_ERR_NO_SUCH_FILE) and an empty slot. Each failure writes one line to
/// ErrorLog.txt naming the file and the reason, e.g. "gfx_load_sprite: Media/hero.png: damaged or unsupported
/// PNG". The program goes on; drawing an empty slot draws nothing.
/// \par Example
/// \code gfx_load_sprite("Media/bkg.png", 1); \endcode
void gfx_load_sprite(const BasicString& file, int slot);

/// Cuts the slot's image into animation frames of frame_width x frame_height pixels, counted from 0 left to
/// right, then row by row downwards (a 64 x 32 image with 16 x 16 frames holds frames 0..3 in its top row and
/// 4..7 below). Nothing happens for an empty slot or a slot outside 0..65536.
///
/// \param slot          sprite slot 0..65536
/// \param frame_width   frame width in pixels; 0 makes the animation commands draw nothing
/// \param frame_height  frame height in pixels; 0 makes the animation commands draw nothing
/// \par Errors
/// None; the error code is not changed.
void gfx_set_sprite_anim(int slot, int frame_width, int frame_height);
/// @}

/// \name Drawing sprites
/// Every sprite command draws nothing for an empty slot or one outside 0..65536, and leaves the error code
/// alone. A sprite is drawn with the alpha mode in force (gfx_alpha_mode()), through the shader in use
/// (gfx_use_shader()) and filtered smoothly unless gfx_smooth_shading(0) was called this frame.
/// @{

/// Draws the sprite of the slot at its own size with its top-left corner at (x, y).
///
/// \param slot  sprite slot 0..65536
/// \param x     left edge in pixels of the drawing target
/// \param y     top edge in pixels
/// \par Example
/// \code gfx_draw_sprite(kHero, 100, 50); \endcode
void gfx_draw_sprite(int slot, int x, int y);

/// Draws the whole sprite stretched to width x height pixels with its top-left corner at (x, y). A negative width
/// or height mirrors the picture to the left of x or above y.
///
/// \param slot    sprite slot 0..65536
/// \param x       left edge in pixels
/// \param y       top edge in pixels
/// \param width   drawn width in pixels
/// \param height  drawn height in pixels
/// \par Example
/// \code gfx_draw_sprite_scaled(kPlayfield, 0, 0, window_w, window_h);  // a surface over the window \endcode
void gfx_draw_sprite_scaled(int slot, int x, int y, int width, int height);

/// Draws animation frame `frame` of the slot (see gfx_set_sprite_anim()) at its own size with its top-left corner
/// at (x, y). Nothing is drawn while the slot has no frame size.
///
/// \param slot   sprite slot 0..65536
/// \param frame  frame number from 0; a frame that lies outside the image draws no useful picture
/// \param x      left edge in pixels
/// \param y      top edge in pixels
/// \par Example
/// \code gfx_draw_anim(kHero, walk_frame, hero_x, floor_y - 32); \endcode
void gfx_draw_anim(int slot, int frame, int x, int y);
/// @}

/// \name Primitives, polygon batches and blending
/// Primitives take a colour in 0xBBGGRR (#gfx_rgb) and are drawn with the opacity of the alpha mode in force. A
/// primitive in the sprite colour key (gfx_set_transparency()) is drawn fully transparent, so it shows only
/// while blending is off (gfx_alpha_mode(0)).
/// @{

/// Fills a rectangle of width x height pixels whose top-left corner is (x, y). A negative width or height
/// spreads the rectangle to the left of or above the corner pixel (x, y), which it still covers. A width or
/// height of 0 draws nothing.
///
/// \param x       left edge in pixels
/// \param y       top edge in pixels
/// \param width   width in pixels
/// \param height  height in pixels
/// \param colour  colour 0xBBGGRR
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code gfx_draw_rect(10, 10, 50, 20, TMX_RED); \endcode
void gfx_draw_rect(int x, int y, int width, int height, int colour);

/// Starts a polygon batch: later gfx_poly_vertex() calls add corners and gfx_end_poly() draws them all at once.
///
/// \param slot  sprite slot whose image textures the polygons; outside 0..65536: untextured (an empty slot in
///              range draws untextured too)
/// \param mode  0 a fan around the first corner, 1 separate triangles (three corners each), 2 a triangle strip
///              (see gfx_poly_new_strip()); any other value draws nothing
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code
/// gfx_start_poly(-1, 1);
/// gfx_poly_vertex(10, 10, 0, 0, TMX_RED);
/// gfx_poly_vertex(60, 10, 0, 0, TMX_GREEN);
/// gfx_poly_vertex(35, 50, 0, 0, TMX_BLUE);
/// gfx_end_poly();
/// \endcode
void gfx_start_poly(int slot, int mode);

/// Adds one corner to the batch begun by gfx_start_poly(). Colours blend smoothly between corners.
///
/// \param x       corner x in pixels of the drawing target
/// \param y       corner y in pixels
/// \param tx      texture x: a pixel column of the batch's sprite image (0 = its left edge); ignored untextured
/// \param ty      texture y: a pixel row of the image (0 = its top edge); ignored untextured
/// \param colour  corner colour 0xBBGGRR; #TMX_WHITE leaves the texture's colours as they are, another colour
///                tints them; the sprite colour key makes the corner transparent
/// \par Errors
/// None; the error code is not changed.
void gfx_poly_vertex(double x, double y, double tx, double ty, int colour);

/// Draws the batch's corners as the mode of gfx_start_poly() says. The batch stays until the next
/// gfx_start_poly(), so a second call draws it again.
///
/// \par Errors
/// None; the error code is not changed.
void gfx_end_poly();

/// Chooses how later drawing mixes with what is already there. Every frame starts with -1 (normal blending at
/// full opacity).
///
/// \param mode
///   - 0: opaque. Blending is off: every pixel drawn replaces the one below, transparent ones too, so a sprite
///     shows its transparent parts (usually black: the boxes behind glyphs of text and around sprites).
///   - negative, -a: normal blending with opacity a (0..1; beyond 1 counts as 1): the pixel's own alpha times a
///     decides how much of it covers the one below. -1 is the usual mode, -0.5 draws half-transparent.
///   - positive, a: additive with opacity a (beyond 1 counts as 1): the colour times its alpha times a is added
///     to the one below, which lights it up (glows, sparks).
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code gfx_alpha_mode(0.8); gfx_draw_sprite(kGlow, x - 32, y - 32); gfx_alpha_mode(-1); \endcode
void gfx_alpha_mode(double mode);
/// @}

/// \name Fonts and text
/// Text is drawn with bitmap fonts: 32 font slots, each holding one font image (a grid of character cells) and a
/// scale. At start-up font 0 gets the first of Media/smalfont.png, Media/smalfont.bmp, smalfont.png and
/// smalfont.bmp that exists, or else the built-in font, and becomes the current font at scale 1.
///
/// A font image has 16 columns of character cells. An image wider than high holds 8 rows, characters 0..127 row
/// by row (characters 128..255 show the same glyphs); a square or taller image holds 16 rows, characters 0..255.
/// A cell is (image width / 16) x (image height / 8 or 16) pixels. The glyph's ink is every pixel that is not
/// transparent: PNG images with an alpha channel give their own transparency; in BMP and RGB PNG images pixels of
/// the font colour key are transparent (black until gfx_set_transparency() sets another key). Text is drawn in
/// the font image's own colours.
///
/// With kerning, each character takes the width of its ink (from its first to its last inked column) plus one
/// column of space, unless the ink reaches the cell's right edge; it is drawn from its first inked column. An
/// empty cell takes the whole cell width, and the space (character 32) takes the width of 'j' (character 106).
/// Without kerning every character takes the whole cell width.
///
/// The built-in font has 8 x 8 cells with white glyphs of 5 x 6 pixels outlined in near-black, for characters
/// 32..127; it is used at scale 4 (32 x 32 pixels a character), and every character takes its whole 8-pixel
/// cell with or without kerning.
/// @{

/// Loads a font image (BMP or PNG; see the format above) into font slot `slot` and makes it the current font at
/// scale 1.
///
/// \param file  image file name, looked up like a sprite's; an empty name frees the slot's picture (text in that
///              font then draws nothing) and changes no current font
/// \param slot  font slot 0..31
/// \par Errors
/// Clears the error code first. A slot out of range: error 7 (#TMX_ERR_OUT_OF_MEMORY) and a log line; nothing
/// changes. A file that is missing or cannot be read: error 3 (#TMX_ERR_NO_SUCH_FILE), the slot gets the
/// built-in 8 x 8 font at scale 4 and stays current, and the log line says so ("...; font slot 1 uses the
/// built-in font"). The program goes on.
/// \par Example
/// \code gfx_load_font("Media/Valk640.png", 1); \endcode
void gfx_load_font(const BasicString& file, int slot);

/// Makes font slot `slot` the current font and sets its scale.
///
/// \param slot   font slot 0..31
/// \param scale  size factor of the font's cells: 1 draws the image's pixels 1:1, 2 twice as large, 0.5 half
///               (kept with the slot until changed; the built-in font's is 4)
/// \par Errors
/// A slot outside 0..31: error 7 (#TMX_ERR_OUT_OF_MEMORY) and a log line; nothing changes.
/// \par Example
/// \code gfx_set_font(0, 2.0); \endcode
void gfx_set_font(int slot, double scale);

/// Draws text in the current font at its scale, the top-left corner of the first character at (x, y) (rounded
/// up to whole pixels). Every character is one byte; the text ends at the first byte 0. Text is not wrapped.
///
/// \param text     the text
/// \param x        left edge in pixels
/// \param y        top edge in pixels
/// \param kerning  non-zero: each character takes its measured width; 0: every character takes the cell width
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code gfx_print("SCORE " + BasicString(score), 8, 8, 1); \endcode
void gfx_print(const BasicString& text, double x, double y, int kerning);

/// Measures how wide gfx_print() would draw the text in the current font at its scale.
///
/// \param text     the text
/// \param kerning  as for gfx_print()
/// \return the width in pixels, rounded down
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code gfx_print(title, (640 - gfx_text_width(title, 1)) / 2, 100, 1);  // centred \endcode
int gfx_text_width(const BasicString& text, int kerning);
/// @}

// ---- further commands of the graphics area ----

/// \name More sprite slots and images
/// @{

/// Loads an image into the slot like gfx_load_sprite() and cuts it into frames like gfx_set_sprite_anim().
///
/// \param file          image file name
/// \param slot          sprite slot 0..65536
/// \param frame_width   frame width in pixels
/// \param frame_height  frame height in pixels
/// \par Errors
/// As gfx_load_sprite(). A failed load leaves the slot empty, without frames.
/// \par Example
/// \code gfx_load_anim("Media/hero.png", kHero, 32, 32); \endcode
void gfx_load_anim(const BasicString& file, int slot, int frame_width, int frame_height);

/// Loads an image into the slot like gfx_load_sprite(), converted to a normal map for shaders: the image's blue
/// channel is read as a height, and each pixel's surface normal (x, y, z mapped from -1..1 to 0..255) goes into
/// red, green and blue; alpha is kept.
///
/// \param file  image file name
/// \param slot  sprite slot 0..65536
/// \par Errors
/// As gfx_load_sprite().
void gfx_load_bump_texture(const BasicString& file, int slot);

/// Gives the size in pixels of the slot's image; 0 x 0 for an empty slot or a slot outside 0..65536.
///
/// \param slot         sprite slot
/// \param[out] width   image width in pixels
/// \param[out] height  image height in pixels
/// \par Errors
/// None; the error code is not changed.
void gfx_get_sprite_size(int slot, int& width, int& height);
/// \copydoc gfx_get_sprite_size(int, int&, int&)
/// The slot number is truncated toward zero.
void gfx_get_sprite_size(double slot, double& width, double& height);

/// Sets the colour key of later image loads: pixels of exactly this colour become transparent in sprites (BMP
/// and RGB PNG images, and gfx_grab_sprite() where the target has no alpha) and in fonts (BMP and RGB PNG), and
/// primitives drawn in this colour are transparent. Images already loaded keep their pixels. At start-up the
/// sprite key is #TMX_DEFAULT_SPRITE_KEY and the font key black; this command sets both.
///
/// \param colour  colour 0xBBGGRR, or -1 for no key
/// \par Errors
/// None; the error code is not changed.
/// \par Example
/// \code gfx_set_transparency(TMX_MAGENTA); gfx_load_sprite("Media/ship.bmp", 3); \endcode
void gfx_set_transparency(int colour);

/// Gives the OpenGL texture name of the slot's image, for code that draws with OpenGL itself.
///
/// \param slot  sprite slot
/// \return the texture name; 0 for an empty slot or a slot outside 0..65536
int gfx_get_sprite_texture(int slot);

/// Finds a free sprite slot.
///
/// \return the highest empty slot at or below 65503, or -1 when every one is taken
/// \par Example
/// \code int slot = gfx_gen_sprite(); gfx_load_sprite("Media/light.bmp", slot); \endcode
int gfx_gen_sprite();

/// Makes the slot's image from pixels in memory, the first element being the top-left pixel and rows following
/// each other from the top. Each element holds red, green, blue and alpha bytes from the lowest: 0xAABBGGRR, so
/// `int32_t(0xFF000000u | TMX_RED)` is an opaque red pixel. No colour key applies.
///
/// \param pixels  width x height elements
/// \param slot    sprite slot 0..65536
/// \param width   image width in pixels, at least 1
/// \param height  image height in pixels, at least 1
/// \return 1 when the slot holds the picture, 0 otherwise
/// \par Errors
/// Clears the error code first; 0 comes with a log line and error 7 (#TMX_ERR_OUT_OF_MEMORY; a slot outside
/// 0..65536, an element count other than width x height, a size below 1 x 1 or too large) or error 9
/// (#TMX_ERR_OUT_OF_BOUNDS; an empty array for a 0-pixel picture), and the slot is unchanged; a picture the
/// graphics driver cannot take leaves the slot empty, with error 7. The program goes on.
int gfx_mem_to_sprite(const BasicArray<int32_t>& pixels, int slot, int width, int height);
/// @}

/// \name More sprite and animation drawing
/// As for the other sprite commands, an empty slot or one outside 0..65536 draws nothing, and the error code is
/// left alone. Angles are in degrees; a positive angle turns counter-clockwise as seen on the screen.
/// @{

/// Draws the sprite scaled by factor_x across and factor_y down, keeping its centre where the unscaled sprite
/// at (x, y) would have it.
///
/// \param slot      sprite slot 0..65536
/// \param x         left edge in pixels of the unscaled sprite
/// \param y         top edge in pixels of the unscaled sprite
/// \param factor_x  horizontal scale (1 = own width; negative mirrors)
/// \param factor_y  vertical scale (1 = own height; negative mirrors)
/// \par Example
/// \code gfx_zoom_sprite(kCoin, 200, 100, 1.5, 1.5); \endcode
void gfx_zoom_sprite(int slot, int x, int y, double factor_x, double factor_y);

/// Draws the sprite turned by `angle` about its centre, where the unturned sprite at (x, y) would have its centre.
///
/// \param slot   sprite slot 0..65536
/// \param x      left edge in pixels of the unturned sprite
/// \param y      top edge in pixels of the unturned sprite
/// \param angle  turn in degrees, counter-clockwise on the screen
void gfx_rotate_sprite(int slot, int x, int y, double angle);

/// Draws the sprite turned by `angle` and scaled by `zoom` about its centre, where the unturned sprite at (x, y)
/// would have its centre.
///
/// \param slot   sprite slot 0..65536
/// \param x      left edge in pixels of the unturned sprite
/// \param y      top edge in pixels of the unturned sprite
/// \param angle  turn in degrees, counter-clockwise on the screen
/// \param zoom   scale (1 = own size)
/// \par Example
/// \code gfx_rotozoom_sprite(kStar, 300, 200, timer_ms() * 0.1, 2.0); \endcode
void gfx_rotozoom_sprite(int slot, int x, int y, double angle, double zoom);

/// Draws animation frame `frame` stretched to width x height pixels with its top-left corner at (x, y). Nothing is
/// drawn while the slot has no frame size.
///
/// \param slot    sprite slot 0..65536
/// \param frame   frame number from 0 (see gfx_set_sprite_anim())
/// \param x       left edge in pixels
/// \param y       top edge in pixels
/// \param width   drawn width in pixels
/// \param height  drawn height in pixels
void gfx_stretch_anim(int slot, int frame, int x, int y, int width, int height);

/// Draws animation frame `frame` turned by `angle` and scaled by `zoom` about the frame's centre, where the
/// unturned frame at (x, y) would have its centre. Nothing is drawn while the slot has no frame size.
///
/// \param slot   sprite slot 0..65536
/// \param frame  frame number from 0 (see gfx_set_sprite_anim())
/// \param x      left edge in pixels of the unturned frame
/// \param y      top edge in pixels of the unturned frame
/// \param angle  turn in degrees, counter-clockwise on the screen
/// \param zoom   scale (1 = own size)
void gfx_rotozoom_anim(int slot, int frame, double x, double y, double angle, double zoom);

/// Chooses how sprites are filtered when drawn at another size or angle: smoothly (blending neighbouring
/// pixels) or blocky (the nearest pixel). Every frame starts smooth. Font pictures are always drawn blocky.
///
/// \param flag  non-zero: smooth; 0: nearest pixel, for crisp pixel art
void gfx_smooth_shading(int flag);

/// Draws only the pixels whose alpha is above `reference` (0..1); others are skipped entirely, even with
/// blending off. Every frame starts with no alpha test.
///
/// \param reference  alpha threshold 0..1; 1 or more: no alpha test
/// \par Example
/// \code gfx_alpha_mode(0); gfx_alpha_test(0.5);  // hard-edged sprites without blending \endcode
void gfx_alpha_test(double reference);
/// @}

/// \name More primitives
/// @{

/// Sets one pixel.
///
/// \param x       x in pixels
/// \param y       y in pixels
/// \param colour  colour 0xBBGGRR
void gfx_set_pixel(int x, int y, int colour);

/// Draws a one-pixel line from (x1, y1) to (x2, y2), both end pixels included.
///
/// \param x1      start x in pixels
/// \param y1      start y in pixels
/// \param x2      end x in pixels
/// \param y2      end y in pixels
/// \param colour  colour 0xBBGGRR
void gfx_draw_line(int x1, int y1, int x2, int y2, int colour);

/// Reads one pixel of the current drawing target (the back buffer, or the surface in use) as drawn so far this
/// frame.
///
/// \param x  x in pixels
/// \param y  y in pixels
/// \return the colour 0xBBGGRR (alpha is not included); 0 outside the target
/// \par Example
/// \code if (gfx_get_pixel(hero_x, hero_y + 33) == TMX_RED) on_lava = true; \endcode
int gfx_get_pixel(int x, int y);

/// In strip mode (gfx_start_poly() mode 2), starts a new strip within the same batch: the next corner does not
/// join the previous ones into triangles. Does nothing on an empty batch or right after another call.
void gfx_poly_new_strip();
/// @}

/// \name More fonts
/// @{

/// Gives the current font slot.
///
/// \return the font slot 0..31 that gfx_print() uses
int gfx_get_font();

/// Gives the cell size of the current font at its scale: the height of a line of text and the width of a
/// character without kerning.
///
/// \param[out] width   cell width in pixels
/// \param[out] height  cell height in pixels
void gfx_get_font_size(double& width, double& height);
/// \copydoc gfx_get_font_size(double&, double&)
/// The sizes are truncated toward zero.
void gfx_get_font_size(int& width, int& height);

/// Finds a font slot without a picture.
///
/// \return the highest empty font slot 0..31, or -1 when every one holds a font
int gfx_gen_font();
/// @}

/// \name More surfaces, viewport, orientation, frame clear and swap file
/// @{

/// Finds a surface number not in use.
///
/// \return the highest surface number 0..31 without a surface, or -1 when every one has one
int gfx_gen_screen();

/// Gives the size of the current drawing target: the surface in use, or the window's client area (with width and
/// height exchanged in orientations 1 and 3).
///
/// \param[out] width   width in pixels
/// \param[out] height  height in pixels
void gfx_get_target_size(double& width, double& height);
/// \copydoc gfx_get_target_size(double&, double&)
void gfx_get_target_size(int& width, int& height);

/// Limits drawing to a rectangle of the target that becomes the new coordinate system: (0, 0) is its top-left
/// corner and nothing is drawn outside it. A width or height of 0 or less gives the whole target. Every frame,
/// and every change of the drawing target, starts with the whole target.
///
/// \param x       left edge in pixels of the target
/// \param y       top edge in pixels of the target
/// \param width   width in pixels
/// \param height  height in pixels
/// \par Example
/// \code gfx_set_viewport(0, 0, 320, 400);  // left half: player one's view \endcode
void gfx_set_viewport(int x, int y, int width, int height);

/// Gives the viewport in force (see gfx_set_viewport()).
///
/// \param[out] x       left edge in pixels
/// \param[out] y       top edge in pixels
/// \param[out] width   width in pixels
/// \param[out] height  height in pixels
void gfx_get_viewport(int& x, int& y, int& width, int& height);
/// \copydoc gfx_get_viewport(int&, int&, int&, int&)
void gfx_get_viewport(double& x, double& y, double& width, double& height);

/// Turns the whole picture on the window, for a display mounted on its side; the viewport becomes the whole
/// window. Mouse motion turns with it. Surfaces are not turned.
///
/// \param orientation  0 upright; 1 turned 90 degrees clockwise (the program's top-left corner at the window's
///                     top-right); 2 upside down; 3 turned 90 degrees counter-clockwise. Values outside 0..3
///                     are clamped.
void gfx_set_orientation(int orientation);

/// Gives the orientation in force.
///
/// \return 0..3, see gfx_set_orientation()
int gfx_get_orientation();

/// Sets the colour every frame starts with and clears the current target with it now; removes a background
/// image. At start-up the clear colour is black.
///
/// \param colour  colour 0xBBGGRR; -1: frames are not cleared (the program draws every pixel itself)
/// \par Example
/// \code gfx_clear_screen(gfx_rgb(0, 0, 64));  // dark blue \endcode
void gfx_clear_screen(int colour);

/// Loads an image (BMP, PNG or JPEG; no colour key) that every frame starts with instead of the clear colour,
/// drawn 1:1 and opaque from the window's top-left corner, and draws it now. An image beyond 8 x 8 tiles of 512
/// pixels (4096 x 4096) is cut at the right and bottom. gfx_clear_screen() removes it.
///
/// \param file  image file name
/// \par Errors
/// Clears the error code first. A file that cannot be loaded (an empty name too): error 3
/// (#TMX_ERR_NO_SUCH_FILE), a log line, and a black frame clear. The program goes on.
void gfx_load_background(const BasicString& file);

/// Copies a rectangle of the drawing target into the slot as its new image (without frames), e.g. to keep a
/// picture drawn once. A width or height of 0 or less empties the slot.
///
/// \param slot    sprite slot 0..65536
/// \param x       left edge in pixels of the target
/// \param y       top edge in pixels
/// \param width   width in pixels
/// \param height  height in pixels
/// \par Errors
/// A slot outside 0..65536 or a rectangle larger than a sprite can be: error 7 (#TMX_ERR_OUT_OF_MEMORY) and a
/// log line; the slot keeps its picture. The program goes on.
void gfx_grab_sprite(int slot, int x, int y, int width, int height);

/// Writes every sprite image to a swap file in the temporary directory, or loads them back from it (a line in
/// the error log each way). Writing leaves the slots as they are; reading loads each written slot back into its
/// slot and deletes the file.
///
/// \param flag  0: write all sprite images to the swap file; otherwise: load them back
/// \return 0
int gfx_swap_textures(int flag);
/// @}

/// @}
