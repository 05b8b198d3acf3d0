// Writes tiny picture seeds of every format into the folder named on the command line:
//   clang++ -std=c++20 -Itests fuzz/make_picture_seeds.cc -lpng -ljpeg -lgif -o seeds
//   ./seeds fuzz/corpus/picture
#include <fstream>
#include <string>

#include "support/imaging_pictures.h"

using namespace wendalore;

namespace {

// Binary mode keeps the encoded bytes exactly as built. The stream is a temporary, so the file is
// flushed and closed by the end of the statement. The folder must already exist, because an
// ofstream creates files but not folders.
void Save(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

std::string Rows(int width, int height, int bytesPerPixel, int seed) {
  std::string samples;
  for (int i = 0; i < width * height * bytesPerPixel; ++i) {
    // 37 is odd, so the bytes run through all 256 values before repeating. With seed 1 they start
    // 1, 38, 75.
    samples.push_back(static_cast<char>((i * 37 + seed) & 0xFF));
  }
  return samples;
}

std::vector<std::string> Split(const std::string& samples, int rowBytes) {
  std::vector<std::string> rows;
  // rowBytes must be above zero, or i would never advance. A remainder would become a shorter last
  // row.
  for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(rowBytes)) {
    rows.push_back(samples.substr(i, static_cast<std::size_t>(rowBytes)));
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string out = argv[1];
  PngSpec rgba{.width = 3, .height = 2, .colorType = PNG_COLOR_TYPE_RGBA};
  rgba.rows = Split(Rows(3, 2, 4, 1), 12);
  Save(out, "rgba.png", MakePng(rgba));
  PngSpec palette{.width = 4,
                  .height = 3,
                  .colorType = PNG_COLOR_TYPE_PALETTE,
                  .bitDepth = 2,
                  .interlace = true};
  // Four 2-bit pixels fill one byte, so the three rows are the single bytes 5, 42 and 79. As
  // indices 5 reads 0, 0, 1, 1 and 79 reads 1, 0, 3, 3.
  palette.rows = Split(Rows(1, 3, 1, 5), 1);
  palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  // Only the first two colours get an alpha; PNG treats palette entries beyond the list as opaque.
  palette.paletteAlpha = {0, 128};
  Save(out, "palette.png", MakePng(palette));
  PngSpec grey{.width = 2, .height = 2, .colorType = PNG_COLOR_TYPE_GRAY, .bitDepth = 16};
  grey.rows = Split(Rows(2, 2, 2, 3), 4);
  // The first sample is 0x0328, which shares just its high byte with this key, so a comparison cut
  // to 8 bits would match where the full 16 bits do not.
  grey.transparentColor = png_color_16{0, 0, 0, 0, 0x0303};
  Save(out, "grey16.png", MakePng(grey));

  Save(out, "rgb.jpg", MakeJpeg(5, 3, 3, false, Rows(5, 3, 3, 7)));
  Save(out, "grey-progressive.jpg", MakeJpeg(9, 9, 1, true, Rows(9, 9, 1, 2)));

  GifFrame frame{
      .left = 1, .top = 1, .width = 3, .height = 2, .interlace = false, .transparentIndex = 1};
  frame.indices = {0, 1, 2, 3, 0, 1};
  Save(out, "frame.gif",
       MakeGif(5, 4, {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}}, {frame}));
  GifFrame interlaced{.width = 2, .height = 9, .interlace = true};
  interlaced.indices.assign(18, 1);
  interlaced.colors = {{1, 2, 3}, {4, 5, 6}};
  Save(out, "interlaced.gif", MakeGif(2, 9, {}, {interlaced}));

  BmpSpec bmp24{.width = 3, .height = 2};
  bmp24.rows = Split(Rows(3, 2, 3, 4), 9);
  Save(out, "rgb24.bmp", MakeBmp(bmp24));
  BmpSpec bmp8{.width = 3, .height = -2, .bitCount = 8};
  bmp8.palette = {0x112233, 0xFF0000};
  bmp8.colorsUsed = 2;
  // The lengths are given because the rows hold zero bytes, at which a plain C string would end.
  bmp8.rows = {std::string("\x00\x01\x00", 3), std::string("\x01\x01\x00", 3)};
  Save(out, "palette8.bmp", MakeBmp(bmp8));
  BmpSpec bmp32{.headerSize = 108, .width = 2, .height = 2, .bitCount = 32, .compression = 3};
  bmp32.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  bmp32.rows = Split(Rows(2, 2, 4, 9), 8);
  Save(out, "bitfields32.bmp", MakeBmp(bmp32));
  BmpSpec core{.headerSize = 12, .width = 2, .height = 1, .bitCount = 1};
  core.palette = {0, 0xFFFFFF};
  // The leftmost pixel is the top bit, so 0x80 gives index 1, then index 0.
  core.rows = {std::string("\x80", 1)};
  Save(out, "core1.bmp", MakeBmp(core));
  return 0;
}
