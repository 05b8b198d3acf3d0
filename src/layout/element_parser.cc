/*
 * Turns one XML element into an ElementSpec by running the read callbacks of its kind's tables.
 * The shared attributes are stored first, then those of each known child, then the kind's own, so
 * a later callback finds in the record what earlier ones stored. The typed readers below hold no
 * state: they fetch one attribute by name and convert its text, and a failed fetch counts the same
 * as an absent attribute.
 */
#include "layout/element_parser.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "calendar/vocabulary.h"
#include "platform/int32.h"
#include "platform/text.h"

namespace wendalore {
namespace {

// The attribute map of a child node; a failure, or a node without one, fails the walk.
HRESULT ChildAttributes(XmlNode& child, std::unique_ptr<XmlAttributes>* attributes) {
  const HRESULT hr = child.GetAttributes(attributes);
  if (FAILED(hr)) return hr;
  // Success without a map becomes E_FAIL, so a caller may dereference the pointer whenever the
  // result is a success.
  return *attributes ? S_OK : E_FAIL;
}

}  // namespace

std::optional<ElementSpec> ParseElement(XmlNode& node, const ElementKindRule& kind) {
  std::unique_ptr<XmlAttributes> attributes;
  if (FAILED(node.GetAttributes(&attributes)) || !attributes) return std::nullopt;

  std::optional<ElementSpec> spec(std::in_place);
  spec->kind = kind.kind;
  // The kind's fields must exist before any rule stores into them, so this comes ahead of every
  // ReadAttributes.
  kind.begin(*spec);
  ReadAttributes(*attributes, SharedAttributes(), *spec);
  // A walk of the children that fails leaves the kind's own attributes unread.
  if (SUCCEEDED(ParseChildElements(node, kind, *spec))) {
    ReadAttributes(*attributes, kind.attributes, *spec);
  }
  // After a failed walk the record still goes out, with the shared attributes and whatever the
  // children before the failure stored.
  return spec;
}

void ReadAttributes(XmlAttributes& attributes, std::span<const AttributeRule> rules,
                    ElementSpec& spec) {
  for (const AttributeRule& rule : rules) rule.read(attributes, rule, spec);
}

HRESULT ParseChildElements(XmlNode& node, const ElementKindRule& kind, ElementSpec& spec) {
  std::unique_ptr<XmlNode> child;
  HRESULT hr = node.GetFirstChild(&child);
  if (FAILED(hr)) return hr;
  // An element without child nodes is a walk that finds nothing: its own attributes still count.
  while (child) {
    std::u16string name;
    hr = child->GetNodeName(&name);
    if (FAILED(hr)) return hr;

    // The name is looked up before the map is asked for, so a node that no rule names, such as
    // text between elements, is passed over instead of failing the walk.
    if (const ChildRule* rule = FindChild(kind, name)) {
      std::unique_ptr<XmlAttributes> attributes;
      hr = ChildAttributes(*child, &attributes);
      if (FAILED(hr)) return hr;
      // The map is already in hand when begin runs, so a child whose map fails leaves no empty
      // record behind.
      if (rule->begin(spec)) ReadAttributes(*attributes, rule->attributes, spec);
    }

    std::unique_ptr<XmlNode> next;
    hr = child->GetNextSibling(&next);
    if (FAILED(hr)) return hr;
    child = std::move(next);
  }
  return S_OK;
}

std::int32_t ReadIntAttribute(XmlAttributes& attributes, std::u16string_view name) {
  const OwnedString text = ReadStringAttribute(attributes, name);
  return text ? ReadDecimal32(std::u16string_view(*text)) : 0;
}

OwnedString ReadStringAttribute(XmlAttributes& attributes, std::u16string_view name) {
  std::optional<std::u16string> value;
  if (FAILED(attributes.GetNamedItem(name, &value))) return std::nullopt;
  return value;
}

OptionalColor ReadColorAttribute(XmlAttributes& attributes, std::u16string_view name) {
  const OwnedString text = ReadStringAttribute(attributes, name);
  if (!text) return std::nullopt;
  return ScanColorText(*text);
}

HolidaySource ReadHolidaySource(XmlAttributes& attributes, std::u16string_view name) {
  HolidaySource source;
  OwnedString text = ReadStringAttribute(attributes, name);
  if (!text || EqualsIgnoringAsciiCase(*text, u"builtin")) return source;
  if (EqualsIgnoringAsciiCase(*text, u"none")) {
    source.kind = HolidayKind::kNone;
  } else {
    source.kind = HolidayKind::kFile;
    source.path = std::move(*text);
  }
  return source;
}

std::int32_t ReadChoiceAttribute(XmlAttributes& attributes, const AttributeRule& rule) {
  const OwnedString text = ReadStringAttribute(attributes, rule.name);
  if (!text) return rule.fallback;
  for (const Keyword& keyword : rule.keywords) {
    if (rule.anyCase ? EqualsIgnoringAsciiCase(*text, keyword.word) : *text == keyword.word) {
      return keyword.value;
    }
  }
  return rule.fallback;
}

std::int32_t WeightNumber(std::u16string_view text) {
  // `400` gives 400; `050` passes this test but lies below 100 and gives 0; `1000` and `+400` stop
  // here by their length. 0 can stand for "no weight" because the range starts at 100.
  if (text.size() != 3 ||
      !std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    return 0;
  }
  const std::int32_t weight = ReadDecimal32(text);
  return weight >= 100 && weight <= 900 ? weight : 0;
}

std::int32_t ReadWeightAttribute(XmlAttributes& attributes, const AttributeRule& rule) {
  const OwnedString text = ReadStringAttribute(attributes, rule.name);
  if (!text) return rule.fallback;
  for (const Keyword& keyword : rule.keywords) {
    if (*text == keyword.word) return keyword.value;
  }
  const std::int32_t number = WeightNumber(*text);
  return number != 0 ? number : rule.fallback;
}

}  // namespace wendalore
