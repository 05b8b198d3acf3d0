/*
 * Moves text lines between a file and its callers, with a fixed 256-byte buffer on the reading
 * side only. ReadLine looks for a line end in the bytes it already holds, calls Refill when there
 * is none, copies the line out and lets Consume shift what is left to the front, so the next line
 * starts at offset 0. ReadLineW and WriteLineW convert and go through the narrow forms. OpenFile
 * must come first; Close drops the handle and buffer, after which reads and writes fail.
 */
#include "settings/line_file.h"

#include <cstring>

#include "platform/text.h"

namespace wendalore {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr int kByteOrderMarkSize = 3;

}  // namespace

void AppendLine(std::string& out, std::string_view text) {
  out.append(text);
  out.append("\r\n");
}

LineFile::LineFile(FileSystem& files) : files(files) {}

LineFile::~LineFile() { Close(); }

HRESULT LineFile::Open(const char16_t* path, int mode) {
  return OpenFile(path, mode).ok() ? S_OK : E_FAIL;
}

Status LineFile::OpenFile(const char16_t* path, int mode) {
  if (path == nullptr || path[0] == 0) return Status::Error("no file name");
  FileOpenMode openMode;
  switch (mode) {
    case ModeRead:
      openMode = FileOpenMode::kReadExisting;
      break;
    case ModeCreate:
      openMode = FileOpenMode::kCreateTruncate;
      break;
    case ModeOpenAlways:
      openMode = FileOpenMode::kCreateOrOpen;
      break;
    default:
      return Status::Error("no such way to open a file");
  }
  ErrorOr<std::unique_ptr<File>> opened = files.Open(Utf16ToUtf8(path), openMode);
  if (!opened.ok()) return opened.status();
  handle = opened.release_value();
  // Close drops the buffer, so a file opened after it starts with an empty buffer and a fresh look
  // for the byte-order mark.
  if (!buffer) {
    buffer = std::make_unique<char[]>(LineFileBufferSize);
    fillCount = 0;
    atFileStart = true;
    byteOrderMark = false;
  }
  endOfFile = false;
  readFailed = false;
  return Status::Ok();
}

HRESULT LineFile::Close() {
  handle.reset();
  buffer.reset();
  return S_OK;
}

int LineFile::FindLineEnd() const {
  for (int i = 0; i < fillCount; ++i) {
    if (buffer[i] == '\n' || buffer[i] == '\r') return i;
  }
  return -1;
}

void LineFile::Refill() {
  // Reads until the buffer is full or the file ends, so that a short read never splits a line.
  const auto fill = [this] {
    while (fillCount < LineFileBufferSize && !endOfFile) {
      const std::int64_t space = LineFileBufferSize - fillCount;
      const std::int64_t got =
          handle->Read(buffer.get() + fillCount, static_cast<std::size_t>(space));
      // Zero is the end of the file and a negative count a failure; both set endOfFile, so no
      // later Refill reads again, and readFailed tells them apart.
      if (got <= 0) {
        endOfFile = true;
        readFailed = got < 0;
        break;
      }
      fillCount += static_cast<std::int32_t>(got < space ? got : space);
    }
  };
  fill();
  if (atFileStart) {
    atFileStart = false;
    if (fillCount >= kByteOrderMarkSize &&
        std::memcmp(buffer.get(), kByteOrderMark, kByteOrderMarkSize) == 0) {
      byteOrderMark = true;
      Consume(kByteOrderMarkSize);
      // Dropping the mark leaves up to 253 bytes; without this second fill, a first line of 255
      // bytes would be delivered in two pieces.
      fill();
    }
  }
}

void LineFile::Consume(int count) {
  if (count >= fillCount) {
    fillCount = 0;
    return;
  }
  std::memmove(buffer.get(), buffer.get() + count, static_cast<std::size_t>(fillCount - count));
  fillCount -= count;
}

void LineFile::CopyLine(char* dst, int size, const char* src, int length) {
  const std::string_view line(src, static_cast<std::size_t>(length));
  // One byte of dst is kept for the terminator, so size 1 gives an empty text.
  const std::size_t kept = Utf8CutPoint(line, static_cast<std::size_t>(size - 1));
  std::memcpy(dst, src, kept);
  dst[kept] = 0;
  if (kept < line.size()) lineCut = true;
  if (line.substr(0, kept).find('\0') != std::string_view::npos) lineHadZero = true;
}

HRESULT LineFile::ReadLine(char* dst, int size) {
  if (!handle || !buffer || dst == nullptr || size < 1) return E_FAIL;
  lineCut = false;
  lineHadZero = false;
  int end = FindLineEnd();
  if (end < 0) {
    Refill();
    end = FindLineEnd();
  }
  if (end < 0) {
    // No line end after a refill means either the file's last line, which needs none, or a full
    // buffer; an empty buffer is the end of the data.
    if (fillCount == 0) return E_FAIL;
    // A full buffer without a line end holds only the front of a longer line.
    if (fillCount == LineFileBufferSize) lineCut = true;
    CopyLine(dst, size, buffer.get(), fillCount);
    fillCount = 0;
    return S_OK;
  }
  CopyLine(dst, size, buffer.get(), end);
  const bool carriageReturn = buffer[end] == '\r';
  Consume(end + 1);
  if (carriageReturn) {
    // A CR that was the buffer's last byte may be the first half of a CR LF still in the file.
    if (fillCount == 0) Refill();
    // For "ab" and CR LF, the CR ended the line and the LF is still at the front; left there, it
    // would come back as an empty line.
    if (fillCount > 0 && buffer[0] == '\n') Consume(1);
  }
  return S_OK;
}

HRESULT LineFile::ReadLineW(char16_t* dst, int size) {
  if (dst == nullptr || size < 1) return E_FAIL;
  char line[LineFileBufferSize];
  const HRESULT hr = ReadLine(line, LineFileBufferSize);
  if (FAILED(hr)) return hr;
  const std::u16string wide = Utf8ToUtf16(line);
  const std::size_t kept = Utf16CutPoint(wide, static_cast<std::size_t>(size - 1));
  std::memcpy(dst, wide.data(), kept * sizeof(char16_t));
  dst[kept] = 0;
  // Adds to the flag ReadLine set and never clears it, so a cut in either step is seen.
  if (kept < wide.size()) lineCut = true;
  return hr;
}

HRESULT LineFile::WriteLine(const char* text) {
  if (!handle) return E_FAIL;
  std::string line;
  AppendLine(line, text == nullptr ? std::string_view() : std::string_view(text));
  handle->Write(line.data(), line.size());  // write errors go unreported
  return S_OK;
}

HRESULT LineFile::WriteLineW(const char16_t* text) {
  if (!handle) return E_FAIL;
  std::string narrow;
  if (text != nullptr) narrow = Utf16ToUtf8(text);
  narrow.resize(Utf8CutPoint(narrow, LineFileBufferSize - 1));
  return WriteLine(narrow.c_str());
}

}  // namespace wendalore
