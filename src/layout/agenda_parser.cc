/*
 * Fills an Agenda record from its element's attributes. Each field is assigned whether or not its
 * attribute is there, so nothing from an earlier read survives.
 */
#include "layout/agenda_parser.h"

#include <algorithm>

#include "layout/element_parser.h"
#include "platform/text.h"

namespace wendalore {
namespace {

std::int32_t ReadBounded(XmlAttributes& a, std::u16string_view name, std::int32_t fallback,
                         std::int32_t most) {
  // The first read only tests presence. An absent attribute gives the fallback unclamped, but a
  // given number is clamped: days="0" becomes 1, not the default 7, and days="500" becomes 366.
  if (!ReadStringAttribute(a, name)) return fallback;
  return std::clamp(ReadIntAttribute(a, name), std::int32_t{1}, most);
}

bool ReadShown(XmlAttributes& a, std::u16string_view name) {
  const OwnedString text = ReadStringAttribute(a, name);
  // An absent attribute counts as hidden, and "SHOW" is as good as "show".
  return text && EqualsIgnoringAsciiCase(*text, u"show");
}

}  // namespace

void ReadAgendaFields(XmlAttributes& a, AgendaFields& f) {
  f.days = ReadBounded(a, u"days", kAgendaDefaultDays, kAgendaMaxDays);
  f.lines = ReadBounded(a, u"lines", kAgendaDefaultLines, kAgendaMaxLines);
  f.format = ReadStringAttribute(a, u"format");
  f.timeformat = ReadStringAttribute(a, u"timeformat");
  f.allday = ReadStringAttribute(a, u"allday");
  f.showLocation = ReadShown(a, u"location");
  f.showCalendarName = ReadShown(a, u"calendarname");
  f.more = ReadStringAttribute(a, u"more");
  f.empty = ReadStringAttribute(a, u"empty");
  f.category = ReadStringAttribute(a, u"category");
  f.subject = ReadStringAttribute(a, u"subject");
  f.color = ReadColorAttribute(a, u"color");
  f.saturdaycolor = ReadColorAttribute(a, u"saturdaycolor");
  f.sundaycolor = ReadColorAttribute(a, u"sundaycolor");
  f.todaycolor = ReadColorAttribute(a, u"todaycolor");
  f.holidays = ReadHolidaySource(a, u"holidays");
}

}  // namespace wendalore
