// What a layout element holds that is not read as it is written, for the user who asks why.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "layout/element.h"
#include "platform/explain.h"
#include "platform/xml.h"

namespace wendalore {

// The element names a wendalore root may hold, matched without regard to case.
constexpr std::u16string_view kLayoutElementNames[] = {u"CalendarHeader", u"Calendar", u"Date",
                                                      u"Agenda"};

// How lines name an element: its line and its name as written ("line 4: <date>").
std::string ElementLabel(XmlNode& node, std::u16string_view name);

// Explains what the element `node` of `kind`, named `name` as written, holds that the layout
// run does not read as written: attributes it does not know, child elements it does not take,
// and numbers, colours and choices whose values read otherwise; the same for its children.
void ExplainElement(XmlNode& node, ElementKind kind, std::u16string_view name, Explain& explain);

}  // namespace wendalore
