// The PNG writer: a rendered surface as a PNG file, transparent where only the background shows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/drawing/surface.h"
#include "platform/pictures/encoders.h"
#include "platform/status.h"

namespace wendalore {

// The pixel format label of a surface of `bitsPerPixel` bits a pixel.
std::uint32_t PixelFormatForBits(int bitsPerPixel);

// Writes `surface` to the full path `path` through the first encoder of `registry` whose MIME
// type is "image/png". Pixels holding kTransparentKey become transparent white, all others
// opaque; a surface of real alpha keeps its alpha, its fully transparent pixels written as
// transparent white, the key playing no part. The conversion is done in place, so the surface's
// pixels are spent afterwards. Success when the file was written, naming the file written when
// links led to it; otherwise why not, in the user's words. A path that does not fit a path
// buffer writes nothing.
ErrorOr<WrittenFile> WritePng(Surface& surface, const std::u16string& path,
                              ImageEncoderRegistry& registry);

}  // namespace wendalore
