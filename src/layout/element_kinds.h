// What the layout says of each element kind, written once: its name, its attributes (their
// types, keywords and defaults), its children and how each is read into the record. The parser,
// the explain mode (its known names and "did you mean") and the run's recognition of an element
// all read these tables, so a name cannot be read under one spelling and explained under another.
//
// An attribute every element kind reads: a field in ElementSpec and a row in the shared table of
// element_kinds.cc. An attribute of one kind: a field in its fields and a row in its table.
// A new kind: an ElementKind, its fields in ElementSpec's variant, its table and its row in
// element_kinds.cc, and its renderer in the render step's dispatch (a switch the compiler holds
// to every kind).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "layout/element.h"
#include "platform/xml.h"

namespace wendalore {

enum class ValueType : std::uint8_t {
  kText,      // taken as written; absent: null
  kNumber,    // a whole number as ReadDecimal32 reads it; absent: 0
  kColor,     // RGB(r, g, b) as the colour scanner reads it; absent: no colour
  kChoice,    // one of `keywords`; absent or another word: `fallback`
  kCalendar,  // `builtin` or absent, `none` (either case), or any other text as a calendar path
  kWeight,    // a font weight: one of `keywords` or a number from 100 to 900 in digits; absent or
              // any other text: `fallback`
};

struct Keyword {
  std::u16string_view word;
  std::int32_t value;
};

struct AttributeRule {
  std::u16string_view name;  // matched as written
  ValueType type = ValueType::kText;
  // kChoice and kWeight only:
  std::span<const Keyword> keywords = {};
  bool anyCase = false;             // the keywords match with ASCII letters in either case
  std::int32_t fallback = 0;        // the value of an absent attribute or of another word
  bool alternate = false;           // another name of the row before it, read only when that gave
                                    // the fallback
  std::string_view otherwise = {};  // what another word means, in the explain mode's words
  // Stores the attribute's value into its field of the record.
  void (*read)(XmlAttributes& attributes, const AttributeRule& rule, ElementSpec& spec) = nullptr;
};

struct ChildRule {
  std::u16string_view name;  // matched as written
  std::span<const AttributeRule> attributes;
  // Makes the child's record before its attributes are read; false leaves the child out.
  bool (*begin)(ElementSpec& spec) = nullptr;
};

struct ElementKindRule {
  ElementKind kind;
  std::u16string_view name;  // matched without regard to ASCII case
  // Its own attributes, read after the shared ones and only when its children could be walked.
  std::span<const AttributeRule> attributes;
  std::span<const ChildRule> children;
  // Gives a new record the kind's fields.
  void (*begin)(ElementSpec& spec) = nullptr;
};

// The attributes every element kind reads, before its children.
std::span<const AttributeRule> SharedAttributes();
// The kinds a wendalore root may hold, in the order the explain mode names them.
std::span<const ElementKindRule> ElementKinds();
// The kind an element name names, or null.
const ElementKindRule* FindElementKind(std::u16string_view name);
// The child of `kind` named `name`, or null.
const ChildRule* FindChild(const ElementKindRule& kind, std::u16string_view name);

}  // namespace wendalore
