// Reading the names and the normal colour from the settings store. Kept apart from the rest of
// the vocabulary because it is the one piece that needs the settings engine.
#include <algorithm>
#include <cstddef>

#include "calendar/vocabulary.h"
#include "platform/text.h"
#include "settings/settings_store.h"

namespace wendalore {
namespace {

constexpr const char* WeekdayKeys[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* MonthKeys[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr const char16_t* ShortWeekdayFallbacks[7] = {u"Su", u"Mo", u"Tu", u"We",
                                                      u"Th", u"Fr", u"Sa"};
constexpr const char16_t* LongWeekdayFallbacks[7] = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
constexpr const char16_t* ShortMonthFallbacks[12] = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr const char16_t* LongMonthFallbacks[12] = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};

constexpr int ColorTextSize = 64;

// Large enough for any value a settings line can carry, so that a value longer than its slot
// arrives whole and is cut here rather than lost in the conversion.
constexpr int FetchSize = 2 * SettingsLineSize;

// Fetches the text of section/key (or the fallback) and keeps the longest prefix that fits
// `size` units with its terminator without splitting a surrogate pair.
void FetchText(const SettingsStore& store, const char* section, const char* key,
               const char16_t* fallback, char16_t* dst, std::size_t size) {
  char16_t buffer[FetchSize] = {};
  store.GetStringW(section, key, buffer, FetchSize, fallback);
  buffer[FetchSize - 1] = u'\0';
  const std::u16string_view text(buffer);
  const std::size_t length = Utf16CutPoint(text, size - 1);
  std::copy_n(text.begin(), length, dst);
  std::fill(dst + length, dst + size, u'\0');
}

template <std::size_t Count, std::size_t Size>
void FetchNames(const SettingsStore& store, const char* section, const char* const (&keys)[Count],
                const char16_t* const (&fallbacks)[Count], char16_t (&slots)[Count][Size]) {
  for (std::size_t i = 0; i < Count; ++i) {
    FetchText(store, section, keys[i], fallbacks[i], slots[i], Size);
  }
}

}  // namespace

void LoadVocabulary(const SettingsStore& store, NameTables& names, TextColors& colors) {
  FetchNames(store, "ShortName", WeekdayKeys, ShortWeekdayFallbacks, names.shortWeekdayNames);
  FetchNames(store, "LongName", WeekdayKeys, LongWeekdayFallbacks, names.longWeekdayNames);
  FetchNames(store, "ShortName", MonthKeys, ShortMonthFallbacks, names.shortMonthNames);
  FetchNames(store, "LongName", MonthKeys, LongMonthFallbacks, names.longMonthNames);
  char16_t colorText[ColorTextSize] = {};
  FetchText(store, "Text", "Color", u"RGB(255, 255, 255)", colorText, ColorTextSize);
  colors.normalColor = ScanColorText(colorText);
}

}  // namespace wendalore
