// JPEG through libjpeg-turbo. Its errors and warnings call back: the callbacks print nothing and
// jump back to the one function that drives the library, which holds nothing that needs
// destroying.
// clang-format off
#include <cstdio>  // before jpeglib.h, which needs FILE and size_t
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <vector>

#include "platform/pictures/picture_codecs.h"

namespace wendalore {
namespace {

// Every 8 x 8 block of the full-resolution component costs at least one bit of Huffman code.
constexpr std::uint64_t kJpegMaxPixelsPerByte = 8 * 64;

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so that the library's pointer to it leads here
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

// Every scan of a progressive file passes over the whole picture, and a repeated scan costs a
// few bytes: without a bound, a short file could keep the decoder busy for hours.
void JpegProgress(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
    JpegErrorExit(cinfo);
  }
}

// Warnings of missing data mean a truncated file: the library would fill the rest with grey.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
  const int code = cinfo->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) JpegErrorExit(cinfo);
}

void JpegOutputMessage(j_common_ptr) {}

struct JpegDecompress {
  jpeg_decompress_struct cinfo{};
  bool created = false;
  ~JpegDecompress() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

struct DecodedJpeg {
  JDIMENSION width = 0;
  JDIMENSION height = 0;
  std::vector<std::uint32_t> pixels;
};

bool DecodeJpegInto(std::string_view bytes, JpegErrors& errors, JpegDecompress& d,
                    DecodedJpeg& out) {
  d.cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegErrorExit;
  errors.manager.emit_message = JpegEmitMessage;
  errors.manager.output_message = JpegOutputMessage;
  if (setjmp(errors.jump)) return false;
  d.created = true;
  jpeg_create_decompress(&d.cinfo);
  errors.progress = jpeg_progress_mgr{};
  errors.progress.progress_monitor = JpegProgress;
  d.cinfo.progress = &errors.progress;
  jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
  out.width = d.cinfo.image_width;
  out.height = d.cinfo.image_height;
  // Arithmetic coding can spend less than a bit a block, which the size bound relies on.
  if (d.cinfo.arith_code ||
      !PictureSizeAllowed(out.width, out.height, bytes.size(), kJpegMaxPixelsPerByte)) {
    return false;
  }
  d.cinfo.out_color_space = JCS_EXT_BGRA;  // one little-endian 0xAARRGGBB word, alpha 0xFF
  jpeg_start_decompress(&d.cinfo);
  if (d.cinfo.output_width != out.width || d.cinfo.output_height != out.height ||
      d.cinfo.output_components != 4) {
    return false;
  }
  out.pixels.resize(std::size_t{out.width} * out.height);
  while (d.cinfo.output_scanline < out.height) {
    JSAMPROW row =
        reinterpret_cast<JSAMPROW>(&out.pixels[std::size_t{d.cinfo.output_scanline} * out.width]);
    if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Picture> DecodeJpeg(std::string_view bytes) {
  JpegErrors errors;
  JpegDecompress decompress;
  DecodedJpeg out;
  if (!DecodeJpegInto(bytes, errors, decompress, out)) return nullptr;
  return std::make_unique<Picture>(static_cast<int>(out.width), static_cast<int>(out.height),
                                   std::move(out.pixels));
}

}  // namespace wendalore
