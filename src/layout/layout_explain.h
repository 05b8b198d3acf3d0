// What a layout element holds that is not read as it is written, for the user who asks why.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout/element_kinds.h"
#include "platform/explain.h"
#include "platform/xml.h"

namespace wendalore {

// The names of `rules` in their order, for "did you mean" and for lists.
template <typename Rule>
std::vector<std::u16string_view> NamesOf(std::span<const Rule> rules) {
  std::vector<std::u16string_view> names;
  names.reserve(rules.size());
  for (const Rule& rule : rules) names.push_back(rule.name);
  return names;
}

// "a, b or c".
std::string ListOfNames(std::span<const std::u16string_view> names);

// How lines name an element: its line and its name as written ("line 4: <date>").
std::string ElementLabel(XmlNode& node, std::u16string_view name);

// Explains what the element `node` of `kind`, named `name` as written, holds that the layout
// run does not read as written: attributes it does not know, child elements it does not take,
// and numbers, colours and choices whose values read otherwise; the same for its children.
void ExplainElement(XmlNode& node, const ElementKindRule& kind, std::u16string_view name,
                    Explain& explain);

}  // namespace wendalore
