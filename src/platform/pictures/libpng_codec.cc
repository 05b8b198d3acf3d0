// PNG through libpng: decoding picture files and the platform's PNG encoder. libpng reports
// errors by calling back; the callbacks jump back to the one function that drives libpng, which
// holds nothing that needs destroying, and never print.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pictures/encoders.h"
#include "platform/pictures/picture_codecs.h"
#include "platform/text.h"

namespace wendalore {
namespace {

// Deflate expands a byte to at most 1032, and a 1-bit row byte holds 8 pixels.
constexpr std::uint64_t kPngMaxPixelsPerByte = 8 * 1032;

struct PngContext {
  std::jmp_buf jump;
  std::string_view input;
  std::size_t position = 0;
  std::string* output = nullptr;
};

[[noreturn]] void PngError(png_structp png, png_const_charp) {
  std::longjmp(static_cast<PngContext*>(png_get_error_ptr(png))->jump, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep dst, png_size_t size) {
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  if (size > context->input.size() - context->position) png_error(png, "truncated");
  std::memcpy(dst, context->input.data() + context->position, size);
  context->position += size;
}

void PngWrite(png_structp png, png_bytep src, png_size_t size) {
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  bool stored = true;
  try {
    context->output->append(reinterpret_cast<const char*>(src), size);
  } catch (...) {
    stored = false;
  }
  if (!stored) png_error(png, "out of memory");
}

void PngFlush(png_structp) {}

struct PngReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReadStructs() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

struct PngWriteStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriteStructs() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

struct DecodedPng {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<std::uint32_t> pixels;
  std::vector<png_bytep> rows;
};

bool DecodePngInto(PngContext& context, PngReadStructs& s, DecodedPng& out) {
  if (setjmp(context.jump)) return false;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
  if (!s.png) return false;
  s.info = png_create_info_struct(s.png);
  if (!s.info) return false;
  png_set_read_fn(s.png, &context, PngRead);
  png_set_user_limits(s.png, kMaxPictureSide, kMaxPictureSide);
  // Nor may a compressed chunk expand beyond what the file could reasonably hold.
  png_set_chunk_malloc_max(s.png, std::max<png_alloc_size_t>(context.input.size(), 65536));
  png_read_info(s.png, s.info);
  out.width = png_get_image_width(s.png, s.info);
  out.height = png_get_image_height(s.png, s.info);
  if (!PictureSizeAllowed(out.width, out.height, context.input.size(), kPngMaxPixelsPerByte)) {
    return false;
  }
  // Every colour type becomes 8-bit B, G, R, A bytes: one little-endian 0xAARRGGBB word.
  png_set_expand(s.png);
  png_set_scale_16(s.png);
  png_set_gray_to_rgb(s.png);
  png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(s.png);
  png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  if (png_get_rowbytes(s.png, s.info) != std::size_t{out.width} * 4) return false;
  out.pixels.resize(std::size_t{out.width} * out.height);
  out.rows.resize(out.height);
  for (png_uint_32 y = 0; y < out.height; ++y) {
    out.rows[y] = reinterpret_cast<png_bytep>(&out.pixels[std::size_t{y} * out.width]);
  }
  png_read_image(s.png, out.rows.data());
  return true;
}

// Rows of 0xAARRGGBB words as an 8-bit RGBA PNG, favouring speed over size.
bool EncodePngInto(PngContext& context, PngWriteStructs& s, const BitmapData& data) {
  if (setjmp(context.jump)) return false;
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
  if (!s.png) return false;
  s.info = png_create_info_struct(s.png);
  if (!s.info) return false;
  png_set_write_fn(s.png, &context, PngWrite, PngFlush);
  png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(data.width),
               static_cast<png_uint_32>(data.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(s.png, 1);
  // Pictures are a few kilobytes: deflate's default tables (a 64 KB hash head cleared for every
  // picture, a 32 KB window) cost more page faults than the whole picture takes to compress.
  png_set_compression_mem_level(s.png, 4);
  png_set_compression_window_bits(s.png, 13);
  png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(s.png, s.info);
  png_set_bgr(s.png);
  const auto* top = static_cast<const unsigned char*>(data.scan0);
  for (std::int32_t y = 0; y < data.height; ++y) {
    png_write_row(s.png, top + static_cast<std::ptrdiff_t>(y) * data.stride);
  }
  png_write_end(s.png, nullptr);
  return true;
}

constexpr std::uint32_t kPngCodecId = 1;

class PngEncoder final : public ImageEncoder {
 public:
  PngEncoder(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

  Status BeginImage(const ImageInfo& info) override {
    if (state_ != State::kNew || info.pixelFormat != PixelFormat32bppARGB || info.width <= 0 ||
        info.height <= 0 || info.width > kMaxPictureSide || info.height > kMaxPictureSide) {
      return Fail("the PNG encoder does not take a picture of that size or kind");
    }
    info_ = info;
    state_ = State::kBegun;
    return Status::Ok();
  }

  Status PushPixelData(const BitmapData& data) override {
    if (state_ != State::kBegun || data.width != info_.width || data.height != info_.height ||
        data.pixelFormat != info_.pixelFormat || data.scan0 == nullptr ||
        (data.stride < 0 ? -std::int64_t{data.stride} : data.stride) <
            std::int64_t{data.width} * 4) {
      return Fail("the pixels do not match the picture");
    }
    PngContext context;
    context.output = &encoded_;
    PngWriteStructs structs;
    if (!EncodePngInto(context, structs, data)) return Fail("the PNG encoding failed");
    state_ = State::kEncoded;
    return Status::Ok();
  }

  ErrorOr<WrittenFile> EndImage() override {
    if (state_ != State::kEncoded) return Fail("the picture was not encoded");
    state_ = State::kDone;
    return files_.WriteAtomicallyUnsynced(path_, encoded_);
  }

 private:
  static Status Fail(std::string why) { return Status::Error(std::move(why)); }

  enum class State { kNew, kBegun, kEncoded, kDone };
  FileSystem& files_;
  const std::string path_;
  State state_ = State::kNew;
  ImageInfo info_;
  std::string encoded_;
};

class LibpngEncoderRegistry final : public ImageEncoderRegistry {
 public:
  explicit LibpngEncoderRegistry(FileSystem& files) : files_(files) {}

  std::vector<ImageCodecInfo> GetInstalledEncoders() override {
    return {{u"image/png", kPngCodecId}};
  }

  std::unique_ptr<ImageEncoder> CreateImageEncoderToFile(std::uint32_t codecId,
                                                         const std::u16string& path) override {
    if (codecId != kPngCodecId || path.empty()) return nullptr;
    return std::make_unique<PngEncoder>(files_, Utf16ToUtf8(path));
  }

 private:
  FileSystem& files_;
};

}  // namespace

// Whether every chunk after the signature lies within the file. libpng allocates a chunk's
// declared length before reading it, so a few bytes declaring 2 GiB would cost 2 GiB.
bool ChunksFitTheFile(std::string_view bytes) {
  constexpr std::size_t kSignature = 8;
  constexpr std::size_t kChunkFrame = 12;  // length, type and CRC
  std::size_t pos = kSignature;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < kChunkFrame) return false;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[pos + i]); };
    const std::uint64_t length = std::uint64_t{byte(0)} << 24 | std::uint64_t{byte(1)} << 16 |
                                 std::uint64_t{byte(2)} << 8 | byte(3);
    if (length > bytes.size() - pos - kChunkFrame) return false;
    // What follows the end chunk is never read.
    if (bytes.substr(pos + 4, 4) == "IEND") break;
    pos += kChunkFrame + static_cast<std::size_t>(length);
  }
  return true;
}

std::unique_ptr<Picture> DecodePng(std::string_view bytes) {
  if (!ChunksFitTheFile(bytes)) return nullptr;
  PngContext context;
  context.input = bytes;
  PngReadStructs structs;
  DecodedPng out;
  if (!DecodePngInto(context, structs, out)) return nullptr;
  return std::make_unique<Picture>(static_cast<int>(out.width), static_cast<int>(out.height),
                                   std::move(out.pixels));
}

std::unique_ptr<ImageEncoderRegistry> CreateEncoderRegistry(FileSystem& files) {
  return std::make_unique<LibpngEncoderRegistry>(files);
}

}  // namespace wendalore
