#include "layout/layout_explain.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calendar/vocabulary.h"
#include "layout/agenda_parser.h"
#include "platform/int32.h"
#include "platform/text.h"

namespace wendalore {
namespace {

// Attributes every element kind reads, then each kind's own.
constexpr std::u16string_view kCommonAttributes[] = {u"x",     u"y",      u"file",    u"path",
                                                     u"width", u"height", u"marginx", u"marginy"};
constexpr std::u16string_view kHeaderAttributes[] = {u"format", u"color", u"alignment", u"align",
                                                     u"offset"};
constexpr std::u16string_view kCalendarAttributes[] = {
    u"rasterx",    u"rastery", u"color",    u"saturdaycolor", u"sundaycolor", u"todaycolor",
    u"todayimage", u"offset",  u"holidays", u"firstday",      u"weeknumbers", u"weeknumbercolor"};
constexpr std::u16string_view kDateAttributes[] = {
    u"format", u"color", u"saturdaycolor", u"sundaycolor", u"alignment", u"align", u"holidays"};

constexpr std::u16string_view kFontAttributes[] = {u"font", u"size", u"weight"};
constexpr std::u16string_view kIconAttributes[] = {u"centerx",  u"centery", u"image",
                                                   u"category", u"subject", u"multiday"};
constexpr std::u16string_view kDayAttributes[] = {u"align", u"valign"};

// Attributes whose values are numbers, and those whose values name one of a few choices.
constexpr std::u16string_view kNumberAttributes[] = {
    u"x",       u"y",       u"width",  u"height", u"marginx", u"marginy", u"rasterx",
    u"rastery", u"offset",  u"size",   u"centerx", u"centery", u"days",    u"lines"};
constexpr std::u16string_view kColorAttributes[] = {u"color", u"saturdaycolor", u"sundaycolor",
                                                    u"todaycolor", u"weeknumbercolor"};
constexpr std::u16string_view kHorizontalChoices[] = {u"left", u"center", u"right"};
constexpr std::u16string_view kVerticalChoices[] = {u"top", u"center", u"bottom"};
constexpr std::u16string_view kWeightChoices[] = {u"normal", u"bold"};
// Matched without regard to case.
constexpr std::u16string_view kFirstDayChoices[] = {u"sunday", u"monday", u"saturday"};
constexpr std::u16string_view kWeekNumberChoices[] = {u"iso"};
constexpr std::u16string_view kMultidayChoices[] = {u"every", u"first"};

constexpr std::u16string_view kTextChildren[] = {u"Font"};
constexpr std::u16string_view kCalendarChildren[] = {u"Font", u"Icon", u"Date"};
constexpr std::u16string_view kAgendaChildren[] = {u"Font", u"Icon"};

bool IsKnown(std::u16string_view name, std::span<const std::u16string_view> known) {
  return std::find(known.begin(), known.end(), name) != known.end();
}

// The same for lower-case `known` names, with ASCII letters of `name` in either case.
bool IsKnownInAnyCase(std::u16string_view name, std::span<const std::u16string_view> known) {
  std::u16string lower(name);
  for (char16_t& c : lower) c = AsciiLower(c);
  return IsKnown(lower, known);
}

std::vector<std::u16string_view> AttributesOf(ElementKind kind) {
  std::vector<std::u16string_view> names(std::begin(kCommonAttributes),
                                         std::end(kCommonAttributes));
  std::span<const std::u16string_view> own;
  switch (kind) {
    case ElementKind::kCalendarHeader:
      own = kHeaderAttributes;
      break;
    case ElementKind::kCalendar:
      own = kCalendarAttributes;
      break;
    case ElementKind::kDate:
      own = kDateAttributes;
      break;
    case ElementKind::kAgenda:
      own = kAgendaAttributes;
      break;
  }
  names.insert(names.end(), own.begin(), own.end());
  return names;
}

// Attributes in a namespace (xmlns, xml:lang ...) belong to XML, not to the layout.
bool BelongsToXml(std::u16string_view name) {
  return name.find(u':') != std::u16string_view::npos || name == u"xmlns";
}

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Whether `text` is a whole decimal number, as a reader of numbers takes it.
bool IsWholeNumber(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) text.remove_prefix(1);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

std::string ChoiceList(std::span<const std::u16string_view> choices) {
  std::string list;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) list += i + 1 == choices.size() ? " or " : ", ";
    list += Utf16ToUtf8(choices[i]);
  }
  return list;
}

// Explains a value that is read otherwise than it is written; nothing for one read as written.
void ExplainValue(std::u16string_view name, std::u16string_view value, const std::string& label,
                  Explain& explain) {
  const std::string shown = label + " " + Utf16ToUtf8(name) + " " + Quoted(value);
  if (IsKnown(name, kNumberAttributes)) {
    if (!IsWholeNumber(value)) {
      explain.Say(shown + " is not a whole number: it reads as " +
                  std::to_string(ReadDecimal32(value)));
    }
    return;
  }
  if (IsKnown(name, kColorAttributes)) {
    const std::string problem = ColorTextProblem(value);
    if (!problem.empty()) explain.Say(shown + " " + problem);
    return;
  }
  std::span<const std::u16string_view> choices;
  std::string otherwise;
  bool anyCase = false;
  if (name == u"firstday") {
    choices = kFirstDayChoices;
    otherwise = "Sunday is the first column";
    anyCase = true;
  } else if (name == u"weeknumbers") {
    choices = kWeekNumberChoices;
    otherwise = "no week numbers are shown";
    anyCase = true;
  } else if (name == u"multiday") {
    choices = kMultidayChoices;
    otherwise = "only the start day is marked";
    anyCase = true;
  } else if (name == u"location" || name == u"calendarname") {
    choices = kAgendaShowChoices;
    otherwise = "it is not shown";
    anyCase = true;
  } else if (name == u"alignment" || name == u"align") {
    choices = kHorizontalChoices;
    otherwise = "the default placement is used";
  } else if (name == u"valign") {
    choices = kVerticalChoices;
    otherwise = "the default placement is used";
  } else if (name == u"weight") {
    choices = kWeightChoices;
    otherwise = "the normal weight is used";
  } else {
    return;
  }
  if (anyCase ? IsKnownInAnyCase(value, choices) : IsKnown(value, choices)) return;
  explain.Say(shown + " is not " + ChoiceList(choices) + ": " + otherwise +
              DidYouMean(value, choices, "\"", "\""));
}

void ExplainAttributes(XmlNode& node, std::span<const std::u16string_view> known,
                       const std::string& label, Explain& explain) {
  std::unique_ptr<XmlAttributes> attributes;
  if (FAILED(node.GetAttributes(&attributes)) || !attributes) return;
  std::vector<std::u16string> names;
  if (FAILED(attributes->GetNames(&names))) return;
  for (const std::u16string& name : names) {
    if (BelongsToXml(name)) continue;
    if (!IsKnown(name, known)) {
      explain.Say(label + " has no attribute " + Quoted(name) + ", ignored" +
                  DidYouMean(name, known, "\"", "\""));
      continue;
    }
    std::optional<std::u16string> value;
    if (SUCCEEDED(attributes->GetNamedItem(name, &value)) && value) {
      ExplainValue(name, *value, label, explain);
    }
  }
}

}  // namespace

std::string ElementLabel(XmlNode& node, std::u16string_view name) {
  const int line = node.GetLineNumber();
  std::string label = line > 0 ? "line " + std::to_string(line) + ": " : std::string();
  return label + "<" + Utf16ToUtf8(name) + ">";
}

void ExplainElement(XmlNode& node, ElementKind kind, std::u16string_view name, Explain& explain) {
  if (!explain.Listening()) return;
  const std::string label = ElementLabel(node, name);
  ExplainAttributes(node, AttributesOf(kind), label, explain);
  const std::span<const std::u16string_view> children =
      kind == ElementKind::kCalendar ? std::span<const std::u16string_view>(kCalendarChildren)
      : kind == ElementKind::kAgenda ? std::span<const std::u16string_view>(kAgendaChildren)
                                     : std::span<const std::u16string_view>(kTextChildren);
  std::unique_ptr<XmlNode> child;
  if (FAILED(node.GetFirstChild(&child))) return;
  while (child) {
    std::u16string childName;
    std::unique_ptr<XmlAttributes> attributes;
    // Only elements have attribute maps: text, comments and instructions are passed over.
    if (SUCCEEDED(child->GetNodeName(&childName)) && SUCCEEDED(child->GetAttributes(&attributes)) &&
        attributes) {
      const std::string childLabel =
          ElementLabel(*child, childName) + " in <" + Utf16ToUtf8(name) + ">";
      if (childName == u"Font") {
        ExplainAttributes(*child, kFontAttributes, childLabel, explain);
      } else if ((kind == ElementKind::kCalendar || kind == ElementKind::kAgenda) &&
                 childName == u"Icon") {
        ExplainAttributes(*child, kIconAttributes, childLabel, explain);
      } else if (kind == ElementKind::kCalendar && childName == u"Date") {
        ExplainAttributes(*child, kDayAttributes, childLabel, explain);
      } else {
        explain.Say(childLabel + " is not read, ignored" +
                    DidYouMean(childName, children, "<", ">"));
      }
    }
    std::unique_ptr<XmlNode> next;
    if (FAILED(child->GetNextSibling(&next))) return;
    child = std::move(next);
  }
}

}  // namespace wendalore
