// Reading the names and the normal colour from the settings store. Kept apart from the rest of
// the vocabulary because it is the one piece that needs the settings engine.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>

#include "calendar/vocabulary.h"
#include "platform/text.h"
#include "settings/settings_store.h"

namespace wendalore {
namespace {

// Indexed by weekday with Sunday at 0, so entry i names the key for slot i of a weekday table. The
// same keys serve both the ShortName and the LongName section.
constexpr const char* WeekdayKeys[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* MonthKeys[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Each fallback table follows the order of its key table: entry i is used when key i is absent, so
// the two must be reordered together.
constexpr const char16_t* ShortWeekdayFallbacks[7] = {u"Su", u"Mo", u"Tu", u"We",
                                                      u"Th", u"Fr", u"Sa"};
constexpr const char16_t* LongWeekdayFallbacks[7] = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
constexpr const char16_t* ShortMonthFallbacks[12] = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr const char16_t* LongMonthFallbacks[12] = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};

// A full colour text such as "RGB(255, 255, 255)" takes 18 units. Longer texts are cut to 63 units
// before they are scanned.
constexpr int ColorTextSize = 64;

// Large enough for any value a settings line can carry, so that a value longer than its slot
// arrives whole and is cut here rather than lost in the conversion.
constexpr int FetchSize = 2 * SettingsLineSize;

// Gives "[Text] Color" for Text and Color; only the message about a cut value uses it.
std::string KeyName(const char* section, const char* key) {
  return std::string("[") + section + "] " + key;
}

// Fetches the text of section/key (or the fallback) and keeps the longest prefix that fits
// `size` units with its terminator without splitting a surrogate pair.
void FetchText(const SettingsStore& store, const char* section, const char* key,
               const char16_t* fallback, char16_t* dst, std::size_t size, Explain& explain) {
  // Each value passes through this large buffer first, so the message below can quote the text as
  // it was before the cut.
  char16_t buffer[FetchSize] = {};
  store.GetStringW(section, key, buffer, FetchSize, fallback);
  // Ends the text inside the buffer whatever the store wrote, since the view below is measured up
  // to the first zero.
  buffer[FetchSize - 1] = u'\0';
  const std::u16string_view text(buffer);
  // One unit of the slot is kept for the terminator. A slot of 8 holds 7 units, so "Wednesday"
  // would become "Wednesd".
  const std::size_t length = Utf16CutPoint(text, size - 1);
  std::copy_n(text.begin(), length, dst);
  // Zeroes the whole rest of the slot, which terminates the text and leaves no tail of a longer
  // name that was there before.
  std::fill(dst + length, dst + size, u'\0');
  if (length < text.size()) {
    explain.Say("settings " + KeyName(section, key) + " " + Quoted(text) + " is longer than " +
                std::to_string(size - 1) + " characters: cut to " + Quoted(text.substr(0, length)));
  }
}

// Count is deduced from the keys, the fallbacks and the slots alike, so tables of different
// lengths do not compile. Size is the slot width and becomes the cut length in FetchText.
template <std::size_t Count, std::size_t Size>
void FetchNames(const SettingsStore& store, const char* section, const char* const (&keys)[Count],
                const char16_t* const (&fallbacks)[Count], char16_t (&slots)[Count][Size],
                Explain& explain) {
  for (std::size_t i = 0; i < Count; ++i) {
    FetchText(store, section, keys[i], fallbacks[i], slots[i], Size, explain);
  }
}

// These lists mirror the sections and keys that the loaders below fetch. A key added to a loader
// must be added here too, or it will be reported as not read.
constexpr std::u16string_view kSections[] = {u"ShortName", u"LongName", u"Text", u"Agenda"};
constexpr std::u16string_view kNameKeys[] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat",
                                             u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul",
                                             u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr std::u16string_view kTextKeys[] = {u"Color"};
constexpr std::u16string_view kAgendaKeys[] = {u"Today", u"Tomorrow", u"AM", u"PM"};

// Sections and keys of the settings that no name or colour is read from: a misspelt one leaves
// the built-in name in place.
void ExplainUnreadKeys(const SettingsStore& store, Explain& explain) {
  // The section string of the latest unknown-section message; it keeps the rows of one section
  // from repeating that message.
  const char* reported = nullptr;
  for (int i = 0; i < store.Count(); ++i) {
    const SettingsEntry& row = store.Row(i);
    // A row needs a non-empty section and a key to be judged; other rows are passed over without a
    // message.
    if (!row.section || row.section[0] == 0 || !row.key) continue;
    const std::u16string section = Utf8ToUtf16(row.section.get());
    const std::u16string key = Utf8ToUtf16(row.key.get());
    const std::string shown = "settings [" + Utf16ToUtf8(section) + "]";
    if (std::find(std::begin(kSections), std::end(kSections), section) == std::end(kSections)) {
      // Compares addresses, not text: rows that share one section string are reported once, while
      // an equal name held in another string is reported again.
      if (row.section.get() == reported) continue;
      reported = row.section.get();
      explain.Say(shown + " is not read" + DidYouMean(section, kSections, "[", "]"));
      continue;
    }
    // The section is one of kSections by now, so the last branch stands for ShortName and
    // LongName. The explicit spans give the three arrays of different lengths one common type.
    const std::span<const std::u16string_view> keys =
        section == u"Text"     ? std::span<const std::u16string_view>(kTextKeys)
        : section == u"Agenda" ? std::span<const std::u16string_view>(kAgendaKeys)
                               : std::span<const std::u16string_view>(kNameKeys);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      explain.Say(shown + " " + Quoted(key) + " is not read" + DidYouMean(key, keys, "\"", "\""));
    }
  }
}

}  // namespace

void LoadVocabulary(const SettingsStore& store, NameTables& names, TextColors& colors,
                    Explain& explain) {
  // Walking and converting every row serves only the messages, so it is skipped when nobody
  // listens.
  if (explain.Listening()) ExplainUnreadKeys(store, explain);
  FetchNames(store, "ShortName", WeekdayKeys, ShortWeekdayFallbacks, names.shortWeekdayNames,
             explain);
  FetchNames(store, "LongName", WeekdayKeys, LongWeekdayFallbacks, names.longWeekdayNames, explain);
  FetchNames(store, "ShortName", MonthKeys, ShortMonthFallbacks, names.shortMonthNames, explain);
  FetchNames(store, "LongName", MonthKeys, LongMonthFallbacks, names.longMonthNames, explain);
  char16_t colorText[ColorTextSize] = {};
  // The colour takes the same path as the names: fallback, cut and message. White is used when the
  // key is absent.
  FetchText(store, "Text", "Color", u"RGB(255, 255, 255)", colorText, ColorTextSize, explain);
  // Stored even when the text does not read whole: "RGB(10, 20)" gives 10, 20, 0, and a red of 300
  // becomes 300 & 255 = 44. The Saturday and holiday colours are left alone here;
  // MergeElementColors sets them.
  colors.normalColor = ScanColorText(colorText);
  if (explain.Listening()) {
    const std::string problem = ColorTextProblem(colorText);
    if (!problem.empty()) {
      explain.Say("settings [Text] Color " + Quoted(std::u16string_view(colorText)) + " " +
                  problem);
    }
  }
}

void LoadAgendaWords(const SettingsStore& store, AgendaWords& words) {
  const auto fetch = [&store](const char* key) -> std::optional<std::u16string> {
    // The lookup tells an absent key from one with an empty value. An absent key leaves the
    // default, while an empty value is returned as an empty string and replaces it.
    if (store.Find("Agenda", key) < 0) return std::nullopt;
    char16_t buffer[FetchSize] = {};
    store.GetStringW("Agenda", key, buffer, FetchSize, u"");
    buffer[FetchSize - 1] = u'\0';
    return std::u16string(buffer);
  };
  if (auto text = fetch("Today")) words.today = std::move(*text);
  if (auto text = fetch("Tomorrow")) words.tomorrow = std::move(*text);
  if (auto text = fetch("AM")) words.am = std::move(*text);
  if (auto text = fetch("PM")) words.pm = std::move(*text);
}

// The extra argument picks the overload that does the work, so both forms fill the tables in the
// same way.
void LoadVocabulary(const SettingsStore& store, NameTables& names, TextColors& colors) {
  SilentExplain silent;
  LoadVocabulary(store, names, colors, silent);
}

}  // namespace wendalore
