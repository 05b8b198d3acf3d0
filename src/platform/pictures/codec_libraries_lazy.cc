// libjpeg and giflib, loaded when a run first decodes such a picture. Each function the decoders
// call is defined here under its own name and passes the call to the loaded library; the
// compiler holds each definition to the library's own declaration.
// clang-format off
#include <cstdio>  // before jpeglib.h, which needs FILE and size_t
#include <jpeglib.h>
// clang-format on
#include <gif_lib.h>

#include "platform/pictures/codec_libraries.h"
#include "platform/shared_library.h"

// Each entry gives a function's result, name, parameters and arguments. The list is expanded three
// times, for the table's fields, for binding them and for the forwarding definitions, so a further
// function needs just one entry here. The parentheses around parameters and arguments let their
// commas pass through as one macro argument.
#define WENDALORE_LIBJPEG_CALLS(X)                                                         \
  X(struct jpeg_error_mgr*, jpeg_std_error, (struct jpeg_error_mgr * err), (err))          \
  X(void, jpeg_CreateDecompress, (j_decompress_ptr cinfo, int version, size_t structsize), \
    (cinfo, version, structsize))                                                          \
  X(void, jpeg_destroy_decompress, (j_decompress_ptr cinfo), (cinfo))                      \
  X(void, jpeg_mem_src,                                                                    \
    (j_decompress_ptr cinfo, const unsigned char* inbuffer, unsigned long insize),         \
    (cinfo, inbuffer, insize))                                                             \
  X(int, jpeg_read_header, (j_decompress_ptr cinfo, boolean require_image),                \
    (cinfo, require_image))                                                                \
  X(boolean, jpeg_start_decompress, (j_decompress_ptr cinfo), (cinfo))                     \
  X(JDIMENSION, jpeg_read_scanlines,                                                       \
    (j_decompress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION max_lines),                  \
    (cinfo, scanlines, max_lines))

// The giflib list has the same four-part form and is expanded in the same three places.
#define WENDALORE_GIFLIB_CALLS(X)                                                                  \
  X(GifFileType*, DGifOpen, (void* userPtr, InputFunc readFunc, int* Error),                       \
    (userPtr, readFunc, Error))                                                                    \
  X(int, DGifCloseFile, (GifFileType * GifFile, int* ErrorCode), (GifFile, ErrorCode))             \
  X(int, DGifGetRecordType, (GifFileType * GifFile, GifRecordType * GifType), (GifFile, GifType))  \
  X(int, DGifGetExtension, (GifFileType * GifFile, int* GifExtCode, GifByteType** GifExtension),   \
    (GifFile, GifExtCode, GifExtension))                                                           \
  X(int, DGifGetExtensionNext, (GifFileType * GifFile, GifByteType * *GifExtension),               \
    (GifFile, GifExtension))                                                                       \
  X(int, DGifExtensionToGCB,                                                                       \
    (const size_t GifExtensionLength, const GifByteType* GifExtension, GraphicsControlBlock* GCB), \
    (GifExtensionLength, GifExtension, GCB))                                                       \
  X(int, DGifGetImageDesc, (GifFileType * GifFile), (GifFile))                                     \
  X(int, DGifGetLine, (GifFileType * GifFile, GifPixelType * GifLine, int GifLineLen),             \
    (GifFile, GifLine, GifLineLen))

namespace wendalore {
namespace {

// One field for each entry of the list, named like the function it stands for.
struct LibjpegCalls {
  WENDALORE_LIBJPEG_CALLS(WENDALORE_CALL_FIELD)
};
struct GiflibCalls {
  WENDALORE_GIFLIB_CALLS(WENDALORE_CALL_FIELD)
};

// The local static is set up by the first call, and C++ makes concurrent first callers wait for
// it. The result is kept whether or not the load succeeded, so a failed load is not tried again in
// the same process.
const LoadedLibrary<LibjpegCalls>& Libjpeg() {
  static const LoadedLibrary<LibjpegCalls> loaded = LoadLibrary<LibjpegCalls>(
      WENDALORE_LIBJPEG_SONAME,
      [](const SharedLibrary& library, LibjpegCalls& calls) -> const char* {
        // The list expands to one binding after another, filling calls from the library; the null
        // result is reached only after the last of them.
        WENDALORE_LIBJPEG_CALLS(WENDALORE_BIND_CALL)
        return nullptr;
      });
  return loaded;
}

// Kept apart from the libjpeg table, so a run that meets only GIFs does not load libjpeg, and the
// failure of one leaves the other usable.
const LoadedLibrary<GiflibCalls>& Giflib() {
  static const LoadedLibrary<GiflibCalls> loaded = LoadLibrary<GiflibCalls>(
      WENDALORE_GIFLIB_SONAME, [](const SharedLibrary& library, GiflibCalls& calls) -> const char* {
        WENDALORE_GIFLIB_CALLS(WENDALORE_BIND_CALL)
        return nullptr;
      });
  return loaded;
}

}  // namespace

// The first call does the loading; later ones return the stored status.
Status LoadLibjpeg() { return Libjpeg().status; }
Status LoadGiflib() { return Giflib().status; }

}  // namespace wendalore

// Called only after LoadLibjpeg or LoadGiflib succeeded.
#define WENDALORE_FORWARD_JPEG(result, name, parameters, arguments) \
  result name parameters { return wendalore::Libjpeg().calls.name arguments; }
// The name after calls. is the table's field, not the function being defined, so the call goes to
// the library and does not recurse. The status is not looked at here.
#define WENDALORE_FORWARD_GIF(result, name, parameters, arguments) \
  result name parameters { return wendalore::Giflib().calls.name arguments; }

extern "C" {
// C linkage gives these definitions the plain symbol names that decoders compiled against the
// library headers refer to. The same macro serves the void functions, since C++ lets a void
// function return a void call.
WENDALORE_LIBJPEG_CALLS(WENDALORE_FORWARD_JPEG)
WENDALORE_GIFLIB_CALLS(WENDALORE_FORWARD_GIF)
}
