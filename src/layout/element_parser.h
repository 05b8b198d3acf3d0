// Parsing of layout elements into ElementSpec records.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "layout/element.h"
#include "platform/xml.h"

namespace wendalore {

// Each gives a new record of its kind, or none when the element's attribute map cannot be had.
std::optional<ElementSpec> ParseHeaderElement(XmlNode& node);
std::optional<ElementSpec> ParseCalendarElement(XmlNode& node);
std::optional<ElementSpec> ParseDateElement(XmlNode& node);
std::optional<ElementSpec> ParseAgendaElement(XmlNode& node);

void ParseCommonAttributes(XmlAttributes& attributes, ElementSpec& spec);
HRESULT ParseChildElements(XmlNode& node, ElementSpec& spec);

// Attribute readers: absent or unreadable attributes give the type's empty value. Integers are
// read as ReadDecimal32 reads them.
std::int32_t ReadIntAttribute(XmlAttributes& attributes, std::u16string_view name);
OwnedString ReadStringAttribute(XmlAttributes& attributes, std::u16string_view name);
HorizontalAlign ReadHorizontalAlign(XmlAttributes& attributes, std::u16string_view name);
VerticalAlign ReadVerticalAlign(XmlAttributes& attributes, std::u16string_view name);
OptionalColor ReadColorAttribute(XmlAttributes& attributes, std::u16string_view name);
// `builtin` or absent, `none` (either case), or any other text as a calendar path.
HolidaySource ReadHolidaySource(XmlAttributes& attributes, std::u16string_view name);
// `monday` 1, `saturday` 6 (either case); anything else, `sunday` included, 0.
FirstWeekday ReadFirstWeekday(XmlAttributes& attributes, std::u16string_view name);
FontSpec ParseFont(XmlAttributes& attributes);
void ParseIconRule(XmlAttributes& attributes, ElementSpec& spec);

}  // namespace wendalore
