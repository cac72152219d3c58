// tamblix-fontimage: the images it draws load with gfx_load_font and measure
// as text should (checked by a probe program on the engine under a private
// virtual display), and bad input ends it with a message naming the problem
// and exit status 1 (a file) or 2 (the arguments).
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/common/private_display.h"

namespace {

const ::testing::Environment* const kXServer = ::testing::AddGlobalTestEnvironment(new PrivateDisplay("640x480x24"));

struct Outcome {
  int status = -1;     // exit status, -1 when it did not exit normally
  std::string output;  // standard output and standard error
};

Outcome run(const std::string& cmd) {
  Outcome r;
  std::FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = pclose(p);
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  return r;
}

std::string quote(const std::string& s) { return "'" + s + "'"; }

class FontImage : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tmx_fontimage_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + quote(dir_)).c_str()); }

  Outcome tool(const std::string& args) { return run(quote(FONTIMAGE_PATH) + " " + args); }

  // The probe's "name value" lines for a font image.
  std::map<std::string, long> probe(const std::string& image) {
    const Outcome r = run(quote(FONT_PROBE_PATH) + " --frames 1 -- " + quote(image));
    EXPECT_EQ(r.status, 0) << r.output;
    std::map<std::string, long> values;
    std::istringstream in(r.output);
    std::string name;
    long value;
    while (in >> name) {
      if (in >> value) {
        values[name] = value;
      } else {
        in.clear();
      }
    }
    return values;
  }

  std::string dir_;
};

bool png_size(const std::string& path, int& w, int& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  w = int(image.width);
  h = int(image.height);
  png_image_free(&image);
  return true;
}

TEST_F(FontImage, ImagesLoadAndMeasureAsText) {
  struct Case {
    const char* what;
    std::string image;  // made by the build, or by the tool here from `font` with `options`
    const char* font;
    const char* options;
    bool monospaced;
    bool latin1;
  };
  const Case cases[] = {
      {"the default font image", DEFAULT_FONT_IMAGE, nullptr, nullptr, true, false},
      {"a proportional font", dir_ + "/sans.png", "DejaVuSans.ttf", "--size 20", false, false},
      {"an outlined serif in Latin-1", dir_ + "/serif.png", "DejaVuSerif.ttf", "--latin1 --outline --colour FFC040",
       false, true},
      {"a large size", dir_ + "/big.png", "DejaVuSansMono.ttf", "--size 128", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.font) {
      const Outcome made =
          tool(std::string(c.options) + " " + quote(std::string(FONT_DIR) + "/" + c.font) + " " + quote(c.image));
      ASSERT_EQ(made.status, 0) << made.output;
    }
    // The engine tells the layouts apart by the shape: 128 codes wider than
    // high, 256 codes square or taller; the cells divide the image evenly.
    int w = 0, h = 0;
    ASSERT_TRUE(png_size(c.image, w, h));
    EXPECT_EQ(w % 16, 0);
    EXPECT_EQ(h % (c.latin1 ? 16 : 8), 0);
    EXPECT_EQ(w <= h, c.latin1) << w << " x " << h;

    auto v = probe(c.image);
    EXPECT_EQ(v["error"], 0);
    EXPECT_EQ(v["font"], 1);
    EXPECT_EQ(v["cell_width"], w / 16);
    EXPECT_EQ(v["cell_height"], h / (c.latin1 ? 16 : 8));
    EXPECT_GT(v["hello_kerned"], 0);
    EXPECT_LE(v["hello_kerned"], v["hello_cells"]);
    EXPECT_EQ(v["hello_cells"], 5 * v["cell_width"]);
    // Kerned widths come from each glyph's ink: 'i' is narrower than 'W'.
    EXPECT_GT(v["i"], 0);
    EXPECT_LT(v["i"], v["W"]);
    if (!c.monospaced) {
      EXPECT_LT(2 * v["i"], v["W"]);
    }
    EXPECT_EQ(v["space_ink"], 0);
    EXPECT_GT(v["W_ink"], v["W"]);  // more than one row of ink
  }
}

TEST_F(FontImage, BadInputFailsWithAMessage) {
  std::ofstream(dir_ + "/notes.txt") << "not a font\n";
  const std::string font = quote(std::string(FONT_DIR) + "/DejaVuSans.ttf"), out = quote(dir_ + "/out.png");
  struct Case {
    std::string args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {quote(dir_ + "/missing.ttf") + " " + out, 1, "missing.ttf: No such file or directory"},
      {quote(dir_ + "/notes.txt") + " " + out, 1, "notes.txt: not a font file"},
      {quote(dir_) + " " + out, 1, "a folder, not a font file"},
      {font + " " + quote(dir_ + "/no/such/dir/out.png"), 1, "out.png: No such file or directory"},
      {"--size 5 " + font + " " + out, 2, "--size needs a whole number of pixels from 6 to 128"},
      {"--size 129 " + font + " " + out, 2, "--size needs a whole number of pixels from 6 to 128"},
      {"--size big " + font + " " + out, 2, "--size needs a whole number"},
      {"--size", 2, "--size needs a number"},
      {"--colour red " + font + " " + out, 2, "--colour needs six hexadecimal digits"},
      {"--bold " + font + " " + out, 2, "unknown option '--bold'"},
      {font, 2, "give the font file and the image to write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = tool(c.args);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("tamblix-fontimage: "), std::string::npos) << r.output;
  }
  // Nothing was written by a failed run.
  EXPECT_FALSE(std::ifstream(dir_ + "/out.png").good());
  // A write that fails on a device reports it and leaves what was there: only
  // a regular file the tool began is removed. (Through a link to the device,
  // so a tool that removed it would remove the link, not the device.)
  struct stat st;
  if (stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) {
    const std::string link = dir_ + "/full.png";
    ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
    const Outcome r = tool(font + " " + quote(link));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("full.png: the PNG could not be written"), std::string::npos) << r.output;
    EXPECT_EQ(lstat(link.c_str(), &st), 0) << "the link to the device was removed";
  }
  // --help describes the image and exits 0.
  const Outcome help = tool("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("16 cells across"), std::string::npos) << help.output;
}

}  // namespace
