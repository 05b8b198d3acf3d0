/*
 * Compares the names and values written in an element with the rule tables and says a line for
 * what is unknown or would read otherwise. ExplainElement checks the element's own attributes,
 * then walks its children and checks theirs through the same ExplainAttributes, which hands each
 * known attribute's value to ExplainValue. The layout is only read here, and a failing XML call
 * quietly ends that part of the explanation. The checks mirror the readers in the element parser,
 * so a change to how a value is read needs its counterpart here.
 */
#include "layout/layout_explain.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calendar/vocabulary.h"
#include "layout/element_parser.h"
#include "platform/int32.h"
#include "platform/text.h"

namespace wendalore {
namespace {

// Attributes in a namespace (xmlns, xml:lang ...) belong to XML, not to the layout.
bool BelongsToXml(std::u16string_view name) {
  // The colon catches prefixed names such as `xmlns:x`; a bare `xmlns` has none and needs its own
  // test.
  return name.find(u':') != std::u16string_view::npos || name == u"xmlns";
}

// The range runs over tab, line feed, vertical tab, form feed and carriage return.
bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Whether `text` is a whole decimal number, as a reader of numbers takes it.
bool IsWholeNumber(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  // At most one sign is dropped, and only after the blanks: ` -12 ` is whole, while `+-3`, `- 5`
  // and a lone `-` are not.
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) text.remove_prefix(1);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

bool IsKeyword(std::u16string_view value, const AttributeRule& rule) {
  // The same comparison as in ReadChoiceAttribute, so a word that the reader accepts is not
  // reported.
  return std::any_of(rule.keywords.begin(), rule.keywords.end(), [&](const Keyword& keyword) {
    return rule.anyCase ? EqualsIgnoringAsciiCase(value, keyword.word) : value == keyword.word;
  });
}

// Explains a value that is read otherwise than it is written; nothing for one read as written.
void ExplainValue(const AttributeRule& rule, std::u16string_view value, const std::string& label,
                  Explain& explain) {
  const std::string shown = label + " " + Utf16ToUtf8(rule.name) + " " + Quoted(value);
  switch (rule.type) {
    case ValueType::kNumber:
      if (!IsWholeNumber(value)) {
        // The number shown comes from ReadDecimal32, the conversion ReadIntAttribute uses, so the
        // line and the reader agree.
        explain.Say(shown + " is not a whole number: it reads as " +
                    std::to_string(ReadDecimal32(value)));
      }
      return;
    case ValueType::kColor: {
      const std::string problem = ColorTextProblem(value);
      if (!problem.empty()) explain.Say(shown + " " + problem);
      return;
    }
    case ValueType::kChoice: {
      if (IsKeyword(value, rule)) return;
      std::vector<std::u16string_view> words;
      for (const Keyword& keyword : rule.keywords) words.push_back(keyword.word);
      explain.Say(shown + " is not " + ListOfNames(words) + ": " + std::string(rule.otherwise) +
                  DidYouMean(value, words, "\"", "\""));
      return;
    }
    case ValueType::kWeight: {
      if (IsKeyword(value, rule) || WeightNumber(value) != 0) return;
      std::vector<std::u16string_view> words;
      for (const Keyword& keyword : rule.keywords) words.push_back(keyword.word);
      // This entry describes a range and is no keyword, so it must stay last: first(size - 1)
      // below cuts it from the suggestions. With two keywords the list names three entries and the
      // suggestion picks from two.
      words.push_back(u"a number from 100 to 900");
      explain.Say(shown + " is not " + ListOfNames(words) + ": " + std::string(rule.otherwise) +
                  DidYouMean(value, std::span(words).first(words.size() - 1), "\"", "\""));
      return;
    }
    case ValueType::kText:
    case ValueType::kCalendar:
      return;
  }
}

// `shared` then `own` are the attributes the element reads.
void ExplainAttributes(XmlNode& node, std::span<const AttributeRule> shared,
                       std::span<const AttributeRule> own, const std::string& label,
                       Explain& explain) {
  std::unique_ptr<XmlAttributes> attributes;
  if (FAILED(node.GetAttributes(&attributes)) || !attributes) return;
  std::vector<std::u16string> names;
  if (FAILED(attributes->GetNames(&names))) return;
  // Both tables go into one list, so a misspelt name can be matched to a shared attribute or to
  // one of the kind's own.
  std::vector<std::u16string_view> known = NamesOf(shared);
  const std::vector<std::u16string_view> ownNames = NamesOf(own);
  known.insert(known.end(), ownNames.begin(), ownNames.end());
  for (const std::u16string& name : names) {
    if (BelongsToXml(name)) continue;
    const auto is = [&](const AttributeRule& rule) { return rule.name == name; };
    const AttributeRule* rule = nullptr;
    // The shared table is searched first, so a name found in both would be judged by its shared
    // rule.
    if (auto it = std::find_if(shared.begin(), shared.end(), is); it != shared.end()) {
      rule = &*it;
    } else if (auto mine = std::find_if(own.begin(), own.end(), is); mine != own.end()) {
      rule = &*mine;
    }
    if (!rule) {
      explain.Say(label + " has no attribute " + Quoted(name) + ", ignored" +
                  DidYouMean(name, known, "\"", "\""));
      continue;
    }
    std::optional<std::u16string> value;
    if (SUCCEEDED(attributes->GetNamedItem(name, &value)) && value) {
      ExplainValue(*rule, *value, label, explain);
    }
  }
}

}  // namespace

std::string ListOfNames(std::span<const std::u16string_view> names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined by " or " and the ones before it by commas, so two names give "a or
    // b"; a single name stands alone and no names give an empty string.
    if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
    list += Utf16ToUtf8(names[i]);
  }
  return list;
}

std::string ElementLabel(XmlNode& node, std::u16string_view name) {
  const int line = node.GetLineNumber();
  // A line number of 0 or less counts as unknown, and the label is then just `<date>`.
  std::string label = line > 0 ? "line " + std::to_string(line) + ": " : std::string();
  return label + "<" + Utf16ToUtf8(name) + ">";
}

void ExplainElement(XmlNode& node, const ElementKindRule& kind, std::u16string_view name,
                    Explain& explain) {
  // Labels and suggestions cost work for each element, so nothing is walked when nobody listens.
  if (!explain.Listening()) return;
  const std::string label = ElementLabel(node, name);
  ExplainAttributes(node, SharedAttributes(), kind.attributes, label, explain);
  const std::vector<std::u16string_view> children = NamesOf(kind.children);
  std::unique_ptr<XmlNode> child;
  if (FAILED(node.GetFirstChild(&child))) return;
  while (child) {
    std::u16string childName;
    // Serves only as the test for an element; ExplainAttributes fetches the map again for itself.
    std::unique_ptr<XmlAttributes> attributes;
    // Only elements have attribute maps: text, comments and instructions are passed over.
    if (SUCCEEDED(child->GetNodeName(&childName)) && SUCCEEDED(child->GetAttributes(&attributes)) &&
        attributes) {
      const std::string childLabel =
          ElementLabel(*child, childName) + " in <" + Utf16ToUtf8(name) + ">";
      if (const ChildRule* rule = FindChild(kind, childName)) {
        // A child reads no shared attributes, hence the empty first table: a shared name written
        // on a child is reported unless the child's own rules have it.
        ExplainAttributes(*child, {}, rule->attributes, childLabel, explain);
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
