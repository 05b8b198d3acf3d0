// The BMP writer: a surface as an uncompressed Windows bitmap file, pixels as they are.
#pragma once

#include <string>

#include "platform/drawing/surface.h"
#include "platform/files.h"

namespace wendalore {

// Writes the 14-byte file header, the surface's 40-byte info header (no compression, no colour
// count) and its pixel memory, bottom row first, to the full path `path`. The file replaces an
// earlier one at once and whole, or not at all; every failure is silent, and a path that does
// not fit a path buffer writes nothing.
void WriteBmp(const Surface& surface, const std::u16string& path, FileSystem& files);

}  // namespace wendalore
