// Day and month names and the text colours in which dates are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/optional_color.h"
#include "platform/explain.h"
#include "platform/types.h"

namespace wendalore {

class SettingsStore;

// Weekday index 0 is Sunday; month index 0 is January. Every slot is zero-terminated.
struct NameTables {
  char16_t shortWeekdayNames[7][8] = {};
  char16_t longWeekdayNames[7][16] = {};
  char16_t shortMonthNames[12][8] = {};
  char16_t longMonthNames[12][16] = {};
};

struct TextColors {
  COLORREF normalColor = 0;
  COLORREF holidayColor = 0;
  COLORREF saturdayColor = 0;
};

// The words of the [Agenda] settings section: headings for today and tomorrow in place of the
// date pattern (when the key is there), and the AM/PM texts of time patterns.
struct AgendaWords {
  std::optional<std::u16string> today;
  std::optional<std::u16string> tomorrow;
  std::u16string am = u"AM";
  std::u16string pm = u"PM";
};

// The names and colours of one run: filled at start-up, the colours changed by every Calendar
// and Date element and never restored, so they carry from one element to the next.
struct Vocabulary {
  NameTables names;
  TextColors colors;
  AgendaWords agenda;
};

// Scans a colour text as "RGB(%d, %d, %d)" would under swscanf; components not read count 0.
COLORREF ScanColorText(std::u16string_view text);
// Why the colour a text scans to may not be the one its writer meant (a component missing or
// out of range), with the colour it gives; empty when the text reads whole.
std::string ColorTextProblem(std::u16string_view text);
// "RGB(r, g, b)" for `color`.
std::string ColorName(COLORREF color);

// Fills the names and the normal colour from the settings, the built-in English names where a
// key is absent; `explain` hears of names cut to their slots and of a colour that does not read
// whole.
void LoadVocabulary(const SettingsStore& store, NameTables& names, TextColors& colors,
                    Explain& explain);
// As above, explaining nothing.
void LoadVocabulary(const SettingsStore& store, NameTables& names, TextColors& colors);
// The [Agenda] words; an absent key keeps its default.
void LoadAgendaWords(const SettingsStore& store, AgendaWords& words);

void MergeElementColors(TextColors& colors, const OptionalColor& color,
                        const OptionalColor& saturdaycolor, const OptionalColor& sundaycolor);

}  // namespace wendalore
