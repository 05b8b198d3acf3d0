// A small buffered reader and writer of text lines over one file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/types.h"

namespace wendalore {

// Bounds the read buffer, the longest line delivered whole (255 bytes and the terminator) and
// the converted text of WriteLineW.
constexpr int LineFileBufferSize = 256;

enum LineFileMode : int {
  ModeRead = 0,        // the file must exist
  ModeCreate = 1,      // created, or emptied when it exists
  ModeOpenAlways = 2,  // created when missing, kept when present; writing overwrites from offset 0
};

// Appends `text` as one written line: its bytes, then CR LF.
void AppendLine(std::string& out, std::string_view text);

// Lines are UTF-8 text. Reading ends a line at CR LF, a lone LF or a lone CR, and delivers it
// without its line end. Opened once, used in one direction, closed by Close or the destructor.
class LineFile {
 public:
  explicit LineFile(FileSystem& files);
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // E_FAIL for a null or empty path, an unknown mode, or a file that cannot be opened.
  HRESULT Open(const char16_t* path, int mode);
  // The same, with the reason of a failure.
  Status OpenFile(const char16_t* path, int mode);
  HRESULT Close();

  // One zero-terminated line in `dst` of `size` bytes, cut at a UTF-8 character boundary when it
  // does not fit; a line that fills the whole buffer without a line end is delivered as it stands
  // and the rest comes as the next line. E_FAIL at the end of the data or when nothing is open.
  HRESULT ReadLine(char* dst, int size);
  // As ReadLine, converted to UTF-16 into `dst` of `size` characters.
  HRESULT ReadLineW(char16_t* dst, int size);
  // Writes `text` (may be null) and CR LF; E_FAIL only when no file is open.
  HRESULT WriteLine(const char* text);
  // As WriteLine; the UTF-8 form is cut to 255 bytes at a character boundary.
  HRESULT WriteLineW(const char16_t* text);

  // The last line delivered was not the whole line: bytes were dropped, or it was split.
  bool LineWasCut() const { return lineCut; }
  // The last line delivered held a zero byte, so its zero-terminated text is shorter than it.
  bool LineHadZeroByte() const { return lineHadZero; }
  // A read from the file failed, so the data ended before the end of the file.
  bool ReadFailed() const { return readFailed; }
  // The file started with a UTF-8 byte-order mark, which reading skipped.
  bool ByteOrderMarkSkipped() const { return byteOrderMark; }

 private:
  int FindLineEnd() const;
  void Refill();
  void Consume(int count);
  void CopyLine(char* dst, int size, const char* src, int length);

  FileSystem& files;
  std::unique_ptr<File> handle;
  std::unique_ptr<char[]> buffer;
  std::int32_t fillCount = 0;
  bool endOfFile = false;
  bool atFileStart = false;
  bool readFailed = false;
  bool byteOrderMark = false;
  bool lineCut = false;
  bool lineHadZero = false;
};

}  // namespace wendalore
