/*
 * Builds a complete bitmap file in one string and hands it to the file system in a single call.
 * The headers go in field by field through PutU16 and PutU32, so neither struct padding nor the
 * machine's byte order reaches them. The pixel memory follows unchanged.
 */
#include "image/bmp_writer.h"

#include <algorithm>
#include <cstdint>

#include "platform/paths.h"
#include "platform/text.h"

namespace wendalore {
namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;

// Appends the low 16 bits, low byte first as the format requires: 0x4D42 is written as 0x42, 0x4D,
// the letters "BM".
void PutU16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutU32(std::string& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

}  // namespace

void WriteBmp(const Surface& surface, const std::u16string& path, FileSystem& files) {
  if (path.empty() || !FitsPathBuffer(path) || surface.Bits() == nullptr) return;
  // A copy, so that the two fields changed below stay as they were in the surface.
  BitmapInfoHeader info = surface.Header();
  info.biCompression = 0;  // BI_RGB
  info.biClrUsed = 0;
  // Never read past the pixel memory, whatever the header says.
  const std::size_t memoryBytes =
      static_cast<std::size_t>(surface.Width()) * static_cast<std::size_t>(surface.Height()) * 4;
  const std::size_t imageBytes = std::min<std::size_t>(info.biSizeImage, memoryBytes);

  std::string file;
  file.reserve(kFileHeaderBytes + kInfoHeaderBytes + imageBytes);
  PutU16(file, 0x4D42);  // "BM"
  PutU32(file, info.biSizeImage + kFileHeaderBytes + kInfoHeaderBytes);
  PutU16(file, 0);
  PutU16(file, 0);
  // The pixels start at byte 14 + 40 = 54, directly after the headers, with no colour table
  // between.
  PutU32(file, kFileHeaderBytes + kInfoHeaderBytes);
  PutU32(file, info.biSize);
  PutU32(file, static_cast<std::uint32_t>(info.biWidth));
  PutU32(file, static_cast<std::uint32_t>(info.biHeight));
  PutU16(file, info.biPlanes);
  PutU16(file, info.biBitCount);
  PutU32(file, info.biCompression);
  PutU32(file, info.biSizeImage);
  PutU32(file, static_cast<std::uint32_t>(info.biXPelsPerMeter));
  PutU32(file, static_cast<std::uint32_t>(info.biYPelsPerMeter));
  PutU32(file, info.biClrUsed);
  PutU32(file, info.biClrImportant);
  file.append(reinterpret_cast<const char*>(surface.Bits()), imageBytes);
  // Every failure is silent.
  static_cast<void>(files.WriteAtomicallyUnsynced(Utf16ToUtf8(path), file));
}

}  // namespace wendalore
