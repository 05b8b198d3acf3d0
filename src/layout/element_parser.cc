#include "layout/element_parser.h"

#include <new>

#include "calendar/vocabulary.h"
#include "platform/int32.h"

namespace wendalore {
namespace {

std::optional<ElementSpec> ParseElement(XmlNode& node, ElementKind kind) {
  std::unique_ptr<XmlAttributes> attributes;
  if (FAILED(node.GetAttributes(&attributes)) || !attributes) return std::nullopt;

  std::optional<ElementSpec> spec(std::in_place);
  spec->kind = kind;
  switch (kind) {
    case kCalendarHeaderKind:
      spec->fields.emplace<HeaderFields>();
      break;
    case kCalendarKind:
      spec->fields.emplace<CalendarFields>();
      break;
    case kDateKind:
      spec->fields.emplace<DateFields>();
      break;
  }

  ParseCommonAttributes(*attributes, *spec);
  if (SUCCEEDED(ParseChildElements(node, *spec))) {
    XmlAttributes& a = *attributes;
    switch (kind) {
      case kCalendarHeaderKind: {
        HeaderFields& f = spec->header();
        f.format = ReadStringAttribute(a, u"format");
        f.color = ReadColorAttribute(a, u"color");
        f.alignment = ReadHorizontalAlign(a, u"alignment");
        if (f.alignment == HorizontalAlign::kNone) f.alignment = ReadHorizontalAlign(a, u"align");
        f.offset = ReadIntAttribute(a, u"offset");
        break;
      }
      case kCalendarKind: {
        CalendarFields& f = spec->calendar();
        f.rasterx = ReadIntAttribute(a, u"rasterx");
        f.rastery = ReadIntAttribute(a, u"rastery");
        f.color = ReadColorAttribute(a, u"color");
        f.saturdaycolor = ReadColorAttribute(a, u"saturdaycolor");
        f.sundaycolor = ReadColorAttribute(a, u"sundaycolor");
        f.todaycolor = ReadColorAttribute(a, u"todaycolor");
        f.todayimage = ReadStringAttribute(a, u"todayimage");
        f.offset = ReadIntAttribute(a, u"offset");
        break;
      }
      case kDateKind: {
        DateFields& f = spec->date();
        f.format = ReadStringAttribute(a, u"format");
        f.color = ReadColorAttribute(a, u"color");
        f.saturdaycolor = ReadColorAttribute(a, u"saturdaycolor");
        f.sundaycolor = ReadColorAttribute(a, u"sundaycolor");
        f.alignment = ReadHorizontalAlign(a, u"alignment");
        if (f.alignment == HorizontalAlign::kNone) f.alignment = ReadHorizontalAlign(a, u"align");
        break;
      }
    }
  }
  return spec;
}

// The attribute map of a child node; a failure, or a node without one, fails the walk.
HRESULT ChildAttributes(XmlNode& child, std::unique_ptr<XmlAttributes>* attributes) {
  const HRESULT hr = child.GetAttributes(attributes);
  if (FAILED(hr)) return hr;
  return *attributes ? S_OK : E_FAIL;
}

}  // namespace

std::optional<ElementSpec> ParseHeaderElement(XmlNode& node) {
  return ParseElement(node, kCalendarHeaderKind);
}
std::optional<ElementSpec> ParseCalendarElement(XmlNode& node) {
  return ParseElement(node, kCalendarKind);
}
std::optional<ElementSpec> ParseDateElement(XmlNode& node) { return ParseElement(node, kDateKind); }

void ParseCommonAttributes(XmlAttributes& attributes, ElementSpec& spec) {
  spec.x = ReadIntAttribute(attributes, u"x");
  spec.y = ReadIntAttribute(attributes, u"y");
  spec.file = ReadStringAttribute(attributes, u"file");
  spec.path = ReadStringAttribute(attributes, u"path");
  spec.width = ReadIntAttribute(attributes, u"width");
  spec.height = ReadIntAttribute(attributes, u"height");
  spec.marginx = ReadIntAttribute(attributes, u"marginx");
  spec.marginy = ReadIntAttribute(attributes, u"marginy");
}

HRESULT ParseChildElements(XmlNode& node, ElementSpec& spec) {
  std::unique_ptr<XmlNode> child;
  HRESULT hr = node.GetFirstChild(&child);
  if (FAILED(hr)) return hr;
  // An element without child nodes is a walk that finds nothing: its own attributes still count.
  while (child) {
    std::u16string name;
    hr = child->GetNodeName(&name);
    if (FAILED(hr)) return hr;

    std::unique_ptr<XmlAttributes> attributes;
    if (name == u"Font") {
      hr = ChildAttributes(*child, &attributes);
      if (FAILED(hr)) return hr;
      spec.font = ParseFont(*attributes);
    } else if (spec.kind == kCalendarKind && name == u"Icon") {
      hr = ChildAttributes(*child, &attributes);
      if (FAILED(hr)) return hr;
      ParseIconRule(*attributes, spec);
    } else if (spec.kind == kCalendarKind && name == u"Date") {
      hr = ChildAttributes(*child, &attributes);
      if (FAILED(hr)) return hr;
      spec.calendar().dayAlign = ReadHorizontalAlign(*attributes, u"align");
      spec.calendar().dayVAlign = ReadVerticalAlign(*attributes, u"valign");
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

HorizontalAlign ReadHorizontalAlign(XmlAttributes& attributes, std::u16string_view name) {
  const OwnedString text = ReadStringAttribute(attributes, name);
  if (!text) return HorizontalAlign::kNone;
  if (*text == u"left") return HorizontalAlign::kLeft;
  if (*text == u"center") return HorizontalAlign::kCenter;
  if (*text == u"right") return HorizontalAlign::kRight;
  return HorizontalAlign::kNone;
}

VerticalAlign ReadVerticalAlign(XmlAttributes& attributes, std::u16string_view name) {
  const OwnedString text = ReadStringAttribute(attributes, name);
  if (!text) return VerticalAlign::kNone;
  if (*text == u"top") return VerticalAlign::kTop;
  if (*text == u"center") return VerticalAlign::kCenter;
  if (*text == u"bottom") return VerticalAlign::kBottom;
  return VerticalAlign::kNone;
}

OptionalColor ReadColorAttribute(XmlAttributes& attributes, std::u16string_view name) {
  const OwnedString text = ReadStringAttribute(attributes, name);
  if (!text) return std::nullopt;
  return ScanColorText(*text);
}

FontSpec ParseFont(XmlAttributes& attributes) {
  FontSpec font;
  font.face = ReadStringAttribute(attributes, u"font");
  font.size = ReadIntAttribute(attributes, u"size");
  // The weights are 700 for "normal" and 900 for "bold", heavier than the usual pair.
  font.weight = 700;
  const OwnedString weight = ReadStringAttribute(attributes, u"weight");
  if (weight && *weight == u"bold") font.weight = 900;
  return font;
}

void ParseIconRule(XmlAttributes& attributes, ElementSpec& spec) {
  IconRule rule;
  rule.centerx = ReadIntAttribute(attributes, u"centerx");
  rule.centery = ReadIntAttribute(attributes, u"centery");
  rule.image = ReadStringAttribute(attributes, u"image");
  rule.category = ReadStringAttribute(attributes, u"category");
  rule.subject = ReadStringAttribute(attributes, u"subject");
  try {
    spec.icons.push_back(std::move(rule));
  } catch (const std::bad_alloc&) {
    // A rule that cannot be stored is left out.
  }
}

}  // namespace wendalore
