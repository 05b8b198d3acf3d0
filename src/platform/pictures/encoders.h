// Image encoders: a registry that lists the installed encoders by MIME type and opens one on an
// output file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"

namespace wendalore {

// Pixel format labels of an image description.
enum PixelFormat : std::uint32_t {
  PixelFormat1bppIndexed = 0x30101,
  PixelFormat4bppIndexed = 0x30402,
  PixelFormat8bppIndexed = 0x30803,
  PixelFormat16bppRGB565 = 0x21006,
  PixelFormat24bppRGB = 0x21808,
  PixelFormat32bppARGB = 0x26200A,  // one 32-bit word a pixel, 0xAARRGGBB with straight alpha
};

// Flags of an image description, combined with |.
enum SinkFlags : std::uint32_t {
  SinkFlagsHasAlpha = 0x2,
  SinkFlagsBottomUp = 0x20000,
  SinkFlagsFullWidth = 0x40000,
};

struct ImageCodecInfo {
  std::u16string mimeType;
  std::uint32_t codecId = 0;
};

// What an encoder is told about the image before its pixels come.
struct ImageInfo {
  std::uint32_t pixelFormat = 0;  // a PixelFormat label
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t flags = 0;  // SinkFlags
};

// The whole image in one block.
struct BitmapData {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Row y of the picture (0 is the top) begins at scan0 + y * stride; the stride is negative for
  // a surface stored bottom-up.
  std::int32_t stride = 0;
  std::uint32_t pixelFormat = 0;
  const void* scan0 = nullptr;
};

// An encoder open on one output file. Nothing is written before EndImage succeeds; an encoder
// destroyed before that leaves the output path as it was.
class ImageEncoder {
 public:
  ImageEncoder() = default;
  ImageEncoder(const ImageEncoder&) = delete;
  ImageEncoder& operator=(const ImageEncoder&) = delete;
  virtual ~ImageEncoder() = default;

  // Each step fails with its reason in the user's words (the output folder is missing, the
  // encoder does not take the picture ...).
  // A failure when the encoder cannot take an image so described.
  virtual Status BeginImage(const ImageInfo& info) = 0;
  // Takes the pixels, which need not outlive the call. A failure when they do not match the
  // description or cannot be encoded.
  virtual Status PushPixelData(const BitmapData& data) = 0;
  // The image is complete: the file replaces any earlier file of its name at once and whole;
  // an earlier file that already holds exactly these bytes only gets the time of writing. A
  // failure when it could not be written; the earlier file is then left untouched. Success
  // names the file written when links led there from the output path.
  virtual ErrorOr<WrittenFile> EndImage() = 0;
};

class ImageEncoderRegistry {
 public:
  ImageEncoderRegistry() = default;
  ImageEncoderRegistry(const ImageEncoderRegistry&) = delete;
  ImageEncoderRegistry& operator=(const ImageEncoderRegistry&) = delete;
  virtual ~ImageEncoderRegistry() = default;

  virtual std::vector<ImageCodecInfo> GetInstalledEncoders() = 0;
  // An encoder of the codec `codecId` writing to the full path `path`; null for an unknown id.
  virtual std::unique_ptr<ImageEncoder> CreateImageEncoderToFile(std::uint32_t codecId,
                                                                 const std::u16string& path) = 0;
};

// The platform's encoders (PNG through libpng, MIME type "image/png"), writing through `files`,
// which must outlive the registry.
std::unique_ptr<ImageEncoderRegistry> CreateEncoderRegistry(FileSystem& files);

}  // namespace wendalore
