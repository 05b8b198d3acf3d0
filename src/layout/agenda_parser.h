// Reading an Agenda element's own attributes, and their names for the explain mode.
#pragma once

#include <string_view>

#include "layout/element.h"
#include "platform/xml.h"

namespace wendalore {

constexpr std::u16string_view kAgendaAttributes[] = {
    u"days",       u"lines",         u"format",      u"timeformat", u"allday",
    u"location",   u"calendarname",  u"more",        u"empty",      u"category",
    u"subject",    u"color",         u"saturdaycolor", u"sundaycolor", u"todaycolor",
    u"holidays"};
// The choices of `location` and `calendarname`; any other value hides the part.
constexpr std::u16string_view kAgendaShowChoices[] = {u"show", u"hide"};

// `days` and `lines` when given are held to 1-kAgendaMaxDays and 1-kAgendaMaxLines.
void ReadAgendaFields(XmlAttributes& attributes, AgendaFields& fields);

}  // namespace wendalore
