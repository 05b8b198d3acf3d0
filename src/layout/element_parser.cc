#include "layout/element_parser.h"

#include <new>
#include <utility>

#include "calendar/vocabulary.h"
#include "layout/agenda_parser.h"
#include "platform/int32.h"
#include "platform/text.h"

namespace wendalore {
namespace {

// The attributes a header and a date line share: the pattern, its colour and its placement,
// from "alignment" or else "align".
template <typename Fields>
void ReadLineAttributes(XmlAttributes& a, Fields& f) {
  f.format = ReadStringAttribute(a, u"format");
  f.color = ReadColorAttribute(a, u"color");
  f.alignment = ReadHorizontalAlign(a, u"alignment");
  if (f.alignment == HorizontalAlign::kNone) f.alignment = ReadHorizontalAlign(a, u"align");
}

template <typename Fields>
void ReadWeekendColors(XmlAttributes& a, Fields& f) {
  f.saturdaycolor = ReadColorAttribute(a, u"saturdaycolor");
  f.sundaycolor = ReadColorAttribute(a, u"sundaycolor");
}

void ReadHeaderFields(XmlAttributes& a, HeaderFields& f) {
  ReadLineAttributes(a, f);
  f.offset = ReadIntAttribute(a, u"offset");
}

void ReadCalendarFields(XmlAttributes& a, CalendarFields& f) {
  f.rasterx = ReadIntAttribute(a, u"rasterx");
  f.rastery = ReadIntAttribute(a, u"rastery");
  f.color = ReadColorAttribute(a, u"color");
  ReadWeekendColors(a, f);
  f.todaycolor = ReadColorAttribute(a, u"todaycolor");
  f.todayimage = ReadStringAttribute(a, u"todayimage");
  f.offset = ReadIntAttribute(a, u"offset");
  f.holidays = ReadHolidaySource(a, u"holidays");
  f.firstday = ReadFirstWeekday(a, u"firstday");
  const OwnedString weeks = ReadStringAttribute(a, u"weeknumbers");
  f.weeknumbers = weeks && EqualsIgnoringAsciiCase(*weeks, u"iso");
  f.weeknumbercolor = ReadColorAttribute(a, u"weeknumbercolor");
}

void ReadDateFields(XmlAttributes& a, DateFields& f) {
  ReadLineAttributes(a, f);
  ReadWeekendColors(a, f);
  f.holidays = ReadHolidaySource(a, u"holidays");
}

template <typename Fields>
std::optional<ElementSpec> ParseElement(XmlNode& node, ElementKind kind,
                                        void (*readFields)(XmlAttributes&, Fields&)) {
  std::unique_ptr<XmlAttributes> attributes;
  if (FAILED(node.GetAttributes(&attributes)) || !attributes) return std::nullopt;

  std::optional<ElementSpec> spec(std::in_place);
  spec->kind = kind;
  Fields& fields = spec->fields.emplace<Fields>();
  ParseCommonAttributes(*attributes, *spec);
  // A walk of the children that fails leaves the kind's own attributes unread.
  if (SUCCEEDED(ParseChildElements(node, *spec))) readFields(*attributes, fields);
  return spec;
}

// The placement an attribute names with the words of its axis; kNone for any other text.
template <typename Align>
Align ReadPlacement(XmlAttributes& attributes, std::u16string_view name,
                    const std::pair<std::u16string_view, Align> (&words)[3]) {
  const OwnedString text = ReadStringAttribute(attributes, name);
  if (text) {
    for (const auto& [word, align] : words) {
      if (*text == word) return align;
    }
  }
  return Align::kNone;
}

// The attribute map of a child node; a failure, or a node without one, fails the walk.
HRESULT ChildAttributes(XmlNode& child, std::unique_ptr<XmlAttributes>* attributes) {
  const HRESULT hr = child.GetAttributes(attributes);
  if (FAILED(hr)) return hr;
  return *attributes ? S_OK : E_FAIL;
}

}  // namespace

std::optional<ElementSpec> ParseHeaderElement(XmlNode& node) {
  return ParseElement(node, ElementKind::kCalendarHeader, ReadHeaderFields);
}
std::optional<ElementSpec> ParseCalendarElement(XmlNode& node) {
  return ParseElement(node, ElementKind::kCalendar, ReadCalendarFields);
}
std::optional<ElementSpec> ParseDateElement(XmlNode& node) {
  return ParseElement(node, ElementKind::kDate, ReadDateFields);
}
std::optional<ElementSpec> ParseAgendaElement(XmlNode& node) {
  return ParseElement(node, ElementKind::kAgenda, ReadAgendaFields);
}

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
    } else if ((spec.kind == ElementKind::kCalendar || spec.kind == ElementKind::kAgenda) &&
               name == u"Icon") {
      hr = ChildAttributes(*child, &attributes);
      if (FAILED(hr)) return hr;
      ParseIconRule(*attributes, spec);
    } else if (spec.kind == ElementKind::kCalendar && name == u"Date") {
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
  using H = HorizontalAlign;
  return ReadPlacement<H>(attributes, name,
                          {{u"left", H::kLeft}, {u"center", H::kCenter}, {u"right", H::kRight}});
}

VerticalAlign ReadVerticalAlign(XmlAttributes& attributes, std::u16string_view name) {
  using V = VerticalAlign;
  return ReadPlacement<V>(attributes, name,
                          {{u"top", V::kTop}, {u"center", V::kCenter}, {u"bottom", V::kBottom}});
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

FirstWeekday ReadFirstWeekday(XmlAttributes& attributes, std::u16string_view name) {
  const OwnedString text = ReadStringAttribute(attributes, name);
  if (!text) return 0;
  if (EqualsIgnoringAsciiCase(*text, u"monday")) return 1;
  if (EqualsIgnoringAsciiCase(*text, u"saturday")) return 6;
  return 0;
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
  const OwnedString multiday = ReadStringAttribute(attributes, u"multiday");
  rule.everyDay = multiday && EqualsIgnoringAsciiCase(*multiday, u"every");
  try {
    spec.icons.push_back(std::move(rule));
  } catch (const std::bad_alloc&) {
    // A rule that cannot be stored is left out.
  }
}

}  // namespace wendalore
