// Parsing of layout elements into ElementSpec records, as their kinds' tables describe them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "layout/element.h"
#include "layout/element_kinds.h"
#include "platform/xml.h"

namespace wendalore {

// A new record of `kind`, or none when the element's attribute map cannot be had. The shared
// attributes are read first; a walk of the children that fails leaves the kind's own unread.
std::optional<ElementSpec> ParseElement(XmlNode& node, const ElementKindRule& kind);

// Reads each of `rules` in order from `attributes` into `spec`.
void ReadAttributes(XmlAttributes& attributes, std::span<const AttributeRule> rules,
                    ElementSpec& spec);
// Reads the children `kind` takes, in document order; any other child is passed over.
HRESULT ParseChildElements(XmlNode& node, const ElementKindRule& kind, ElementSpec& spec);

// Attribute readers: absent or unreadable attributes give the type's empty value. Integers are
// read as ReadDecimal32 reads them.
std::int32_t ReadIntAttribute(XmlAttributes& attributes, std::u16string_view name);
OwnedString ReadStringAttribute(XmlAttributes& attributes, std::u16string_view name);
OptionalColor ReadColorAttribute(XmlAttributes& attributes, std::u16string_view name);
// `builtin` or absent, `none` (either case), or any other text as a calendar path.
HolidaySource ReadHolidaySource(XmlAttributes& attributes, std::u16string_view name);
// The value of the keyword the attribute `rule` names is written as; the rule's fallback when it
// is absent or another word.
std::int32_t ReadChoiceAttribute(XmlAttributes& attributes, const AttributeRule& rule);
// A weight of 100 to 900 written in digits alone, or 0 for any other text.
std::int32_t WeightNumber(std::u16string_view text);
// The weight the attribute `rule` names: a keyword's (matched exactly) or WeightNumber's; the
// rule's fallback when it is absent or any other text.
std::int32_t ReadWeightAttribute(XmlAttributes& attributes, const AttributeRule& rule);

}  // namespace wendalore
