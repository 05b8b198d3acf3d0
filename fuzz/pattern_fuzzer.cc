// Expands hostile date patterns for any date into buffers of every size, and checks that a short
// buffer receives exactly the longest prefix of the whole expansion that it can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/date_pattern.h"
#include "fuzz_support.h"
#include "platform/text.h"
#include "settings/settings_store.h"

using namespace wendalore;

namespace {

using fuzz::MemoryFileSystem;

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Names that fill their slots to the last unit, ending in a surrogate pair.
template <std::size_t Size>
void FillSlot(char16_t (&slot)[Size], char16_t first) {
  for (std::size_t i = 0; i + 3 < Size; ++i) slot[i] = static_cast<char16_t>(first + i);
  slot[Size - 3] = 0xD835;
  slot[Size - 2] = 0xDD18;
  slot[Size - 1] = u'\0';
}

const NameTables& Names(bool full) {
  static const NameTables english = [] {
    NameTables names;
    TextColors colors;
    MemoryFileSystem none;
    SettingsStore store(u"/nonexistent/Wendalore.ini", none);
    LoadVocabulary(store, names, colors);
    return names;
  }();
  static const NameTables wide = [] {
    NameTables names;
    for (int i = 0; i < 7; ++i) {
      FillSlot(names.shortWeekdayNames[i], static_cast<char16_t>(u'A' + i));
      FillSlot(names.longWeekdayNames[i], static_cast<char16_t>(u'a' + i));
    }
    for (int i = 0; i < 12; ++i) {
      FillSlot(names.shortMonthNames[i], static_cast<char16_t>(u'0' + i));
      FillSlot(names.longMonthNames[i], static_cast<char16_t>(0x3041 + i));
    }
    return names;
  }();
  return full ? wide : english;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Watch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WatchedInput watched;
  if (size < 8) return 0;
  const CivilDate date = CivilDate::Clamped(data[0] | data[1] << 8, data[2] | data[3] << 8,
                                            data[4] | data[5] << 8);
  const std::size_t outSize = data[6];
  const std::uint8_t mode = data[7];
  data += 8;
  size -= 8;

  std::u16string pattern;
  if (mode & 1) {
    // Raw UTF-16 units: lone surrogates and all.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
      pattern.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    }
  } else {
    pattern = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  }
  // The pattern ends at its first terminator, as a C string does.
  pattern = pattern.c_str();
  const NameTables& names = Names(mode & 2);

  // Every unit of a pattern adds at most one long name.
  const std::size_t wholeSize = pattern.size() * 16 + 1;
  std::vector<char16_t> whole(wholeSize + 1, u'\xAAAA');
  // Either the date's own text or the measuring text, which names Sunday whatever the date.
  const auto format = [&](const char16_t* p, char16_t* out, std::size_t outSize) {
    if (mode & 8) {
      FormatMeasuringText(p, names, out, outSize);
    } else {
      FormatDatePattern(p, date, names, out, outSize);
    }
  };
  format(pattern.c_str(), whole.data(), wholeSize);
  if (whole[wholeSize] != u'\xAAAA') std::abort();
  const std::u16string expansion(whole.data());
  if (expansion.size() >= wholeSize) std::abort();

  // The bounded call writes exactly the prefix, and nothing past outSize.
  std::vector<char16_t> out(outSize + 1, u'\xAAAA');
  format((mode & 4) ? nullptr : pattern.c_str(), out.data(), outSize);
  if (out[outSize] != u'\xAAAA') std::abort();
  if (outSize == 0) return 0;
  const std::size_t length = std::char_traits<char16_t>::length(out.data());
  if (length >= outSize) std::abort();
  if (mode & 4) {
    if (length != 0) std::abort();
    return 0;
  }
  std::size_t expected = std::min(expansion.size(), outSize - 1);
  if (expected < expansion.size() && expected > 0 && IsHigh(expansion[expected - 1]) &&
      IsLow(expansion[expected])) {
    --expected;
  }
  if (length != expected || expansion.compare(0, length, out.data(), length) != 0) std::abort();
  return 0;
}
