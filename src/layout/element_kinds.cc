/*
 * Describes the layout language as constant tables: which element kinds exist, which attributes
 * and children each has, and which function stores each value. A row is built from a pointer to a
 * record's member, from which templates derive both the type check and the reader function. The
 * readers reach their record through the ElementSpec, so the begin function of a kind or child has
 * to run before the attributes of that kind or child are read. The functions at the end give
 * access to the tables and look up names in them.
 */
#include "layout/element_kinds.h"

#include <new>
#include <type_traits>

#include "layout/element_parser.h"
#include "platform/int32.h"
#include "platform/text.h"

namespace wendalore {
namespace {

// The record a field belongs to: the element's own, its kind's fields, or the child being read.
template <typename Record>
Record& RecordOf(ElementSpec& spec) {
  // The branch is chosen at compile time from the class that declares the member, so a row need
  // not say where its record lives.
  if constexpr (std::is_same_v<Record, ElementSpec>) {
    return spec;
  } else if constexpr (std::is_same_v<Record, FontSpec>) {
    // Needs a font to be present, which BeginFont sees to.
    return *spec.font;
  } else if constexpr (std::is_same_v<Record, IconRule>) {
    // The rule being read is always the newest one, so BeginIcon must have added it and no other
    // may be added before its attributes are read.
    return spec.icons.back();
  } else if constexpr (std::is_same_v<Record, TextStyle>) {
    return spec.style;
  } else {
    // std::get throws when the variant holds another kind's fields; BeginFields has to have chosen
    // this alternative first.
    return std::get<Record>(spec.fields);
  }
}

// Splits a pointer-to-member type into its two halves: for &IconRule::centerx the record is
// IconRule and the value std::int32_t.
template <typename Member>
struct MemberOf;
template <typename Record, typename Value>
struct MemberOf<Value Record::*> {
  using RecordType = Record;
  using ValueType = Value;
};

// The member is a template argument, so each row gets its own reader instance, and the table can
// hold it as a plain function pointer.
template <auto Field>
auto& FieldOf(ElementSpec& spec) {
  return RecordOf<typename MemberOf<decltype(Field)>::RecordType>(spec).*Field;
}

template <auto Field, typename Value>
constexpr void Expect() {
  // Without this check a mismatch that converts implicitly, such as a number read into a bool,
  // would compile and lose the value.
  static_assert(std::is_same_v<typename MemberOf<decltype(Field)>::ValueType, Value>,
                "the field does not hold the attribute's type");
}

template <auto Field>
void ReadText(XmlAttributes& attributes, const AttributeRule& rule, ElementSpec& spec) {
  // The result is stored in every case, so an absent attribute overwrites the field with null.
  FieldOf<Field>(spec) = ReadStringAttribute(attributes, rule.name);
}
template <auto Field>
void ReadNumber(XmlAttributes& attributes, const AttributeRule& rule, ElementSpec& spec) {
  // Stores whatever the read returns, even when the attribute is absent. A field with a default
  // other than that needs ReadGivenNumber.
  FieldOf<Field>(spec) = ReadIntAttribute(attributes, rule.name);
}
// A number whose absence keeps the field's default.
template <auto Field>
void ReadGivenNumber(XmlAttributes& attributes, const AttributeRule& rule, ElementSpec& spec) {
  // Presence is tested on the text itself: without an outlinewidth attribute the field stays 1,
  // while outlinewidth="0" sets it to 0.
  const OwnedString text = ReadStringAttribute(attributes, rule.name);
  if (text) FieldOf<Field>(spec) = ReadDecimal32(std::u16string_view(*text));
}
template <auto Field>
void ReadWeight(XmlAttributes& attributes, const AttributeRule& rule, ElementSpec& spec) {
  // The whole rule is passed on, because the weight names and the fallback weight stand in the
  // row.
  FieldOf<Field>(spec) = ReadWeightAttribute(attributes, rule);
}
template <auto Field>
void ReadColor(XmlAttributes& attributes, const AttributeRule& rule, ElementSpec& spec) {
  FieldOf<Field>(spec) = ReadColorAttribute(attributes, rule.name);
}
template <auto Field>
void ReadCalendar(XmlAttributes& attributes, const AttributeRule& rule, ElementSpec& spec) {
  FieldOf<Field>(spec) = ReadHolidaySource(attributes, rule.name);
}
template <auto Field>
void ReadChoice(XmlAttributes& attributes, const AttributeRule& rule, ElementSpec& spec) {
  auto& field = FieldOf<Field>(spec);
  using Value = std::remove_reference_t<decltype(field)>;
  // With alignment="left" and align="right" the field already holds left, so the second name is
  // ignored. If the first row left the fallback, absent or unknown, the second one decides.
  if (rule.alternate && field != static_cast<Value>(rule.fallback)) return;
  // Keyword values are 32-bit integers, cast here to the field's own type: an enum, a bool or the
  // 16-bit FirstWeekday.
  field = static_cast<Value>(ReadChoiceAttribute(attributes, rule));
}

template <auto Field>
constexpr AttributeRule Text(std::u16string_view name) {
  Expect<Field, OwnedString>();
  return {.name = name, .type = ValueType::kText, .read = &ReadText<Field>};
}
template <auto Field>
constexpr AttributeRule Number(std::u16string_view name) {
  Expect<Field, std::int32_t>();
  return {.name = name, .type = ValueType::kNumber, .read = &ReadNumber<Field>};
}
template <auto Field>
constexpr AttributeRule GivenNumber(std::u16string_view name) {
  Expect<Field, std::int32_t>();
  return {.name = name, .type = ValueType::kNumber, .read = &ReadGivenNumber<Field>};
}
template <auto Field>
constexpr AttributeRule Color(std::u16string_view name) {
  Expect<Field, OptionalColor>();
  return {.name = name, .type = ValueType::kColor, .read = &ReadColor<Field>};
}
template <auto Field>
constexpr AttributeRule Calendar(std::u16string_view name) {
  Expect<Field, HolidaySource>();
  return {.name = name, .type = ValueType::kCalendar, .read = &ReadCalendar<Field>};
}

// The parts of a choice row that differ between attributes. The default fallback 0 stands for
// false, for Sunday and for kNone, so most rows leave it out; `otherwise` words the effect of the
// fallback.
struct ChoiceOptions {
  std::span<const Keyword> keywords;
  bool anyCase = false;
  std::int32_t fallback = 0;
  std::string_view otherwise;
  bool alternate = false;
};
template <auto Field>
constexpr AttributeRule Choice(std::u16string_view name, const ChoiceOptions& options) {
  // No single field type is expected here, unlike in the helpers for text, numbers and colours,
  // since choices are stored in enums, bools and integers and ReadChoice casts to each.
  return {.name = name,
          .type = ValueType::kChoice,
          .keywords = options.keywords,
          .anyCase = options.anyCase,
          .fallback = options.fallback,
          .alternate = options.alternate,
          .otherwise = options.otherwise,
          .read = &ReadChoice<Field>};
}
// The same choice under another name, read when the row before it gave the fallback.
constexpr ChoiceOptions Alternate(ChoiceOptions options) {
  // The options come by value, so the shared constant they were copied from stays unmarked.
  options.alternate = true;
  return options;
}

// Takes the number from the enum itself, so the word tables stay right if the enumerators are
// renumbered.
template <typename Enum>
constexpr Keyword Word(std::u16string_view word, Enum value) {
  return {word, static_cast<std::int32_t>(value)};
}

constexpr Keyword kHorizontalWords[] = {Word(u"left", HorizontalAlign::kLeft),
                                        Word(u"center", HorizontalAlign::kCenter),
                                        Word(u"right", HorizontalAlign::kRight)};
constexpr Keyword kVerticalWords[] = {Word(u"top", VerticalAlign::kTop),
                                      Word(u"center", VerticalAlign::kCenter),
                                      Word(u"bottom", VerticalAlign::kBottom)};
// The weights are 700 for "normal" and 900 for "bold", heavier than the usual pair; the other
// names have their usual weights.
constexpr Keyword kWeightWords[] = {{u"normal", 700},   {u"bold", 900},      {u"thin", 100},
                                    {u"light", 300},    {u"regular", 400},   {u"medium", 500},
                                    {u"semibold", 600}, {u"extrabold", 800}, {u"black", 900}};
constexpr Keyword kAntialiasWords[] = {{u"false", 0}, {u"true", 1}};
// The values are weekday indexes as FirstWeekday counts them, not positions in this list, hence 6
// for Saturday.
constexpr Keyword kFirstDayWords[] = {{u"sunday", 0}, {u"monday", 1}, {u"saturday", 6}};
// A single word switches the column on; every other value ends at the fallback 0, which is off.
constexpr Keyword kWeekNumberWords[] = {{u"iso", 1}};

// `anyCase` stays false for the placements, whereas the other choice rows set it.
constexpr ChoiceOptions kHorizontal{.keywords = kHorizontalWords,
                                    .fallback = static_cast<std::int32_t>(HorizontalAlign::kNone),
                                    .otherwise = "the default placement is used"};
constexpr ChoiceOptions kVertical{.keywords = kVerticalWords,
                                  .fallback = static_cast<std::int32_t>(VerticalAlign::kNone),
                                  .otherwise = "the default placement is used"};

// Read for every kind, before its children. A row here needs its field in ElementSpec; the
// helpers above (Text, Number, Color, Calendar, Choice) check that the field holds the type.
constexpr AttributeRule kSharedAttributes[] = {
    Number<&ElementSpec::x>(u"x"),
    Number<&ElementSpec::y>(u"y"),
    Text<&ElementSpec::file>(u"file"),
    Text<&ElementSpec::path>(u"path"),
    Number<&ElementSpec::width>(u"width"),
    Number<&ElementSpec::height>(u"height"),
    Number<&ElementSpec::marginx>(u"marginx"),
    Number<&ElementSpec::marginy>(u"marginy"),
    Choice<&TextStyle::antialias>(u"antialias",
                                  {.keywords = kAntialiasWords,
                                   .anyCase = true,
                                   .otherwise = "the text is drawn without anti-aliasing"}),
    Color<&TextStyle::outline>(u"outline"),
    GivenNumber<&TextStyle::outlinewidth>(u"outlinewidth"),
    Color<&TextStyle::shadow>(u"shadow"),
    GivenNumber<&TextStyle::shadowx>(u"shadowx"),
    GivenNumber<&TextStyle::shadowy>(u"shadowy"),
};

// The row for "align" must stay directly behind "alignment": it looks at what that row stored. The
// same holds for the Date rows below.
constexpr AttributeRule kHeaderAttributes[] = {
    Text<&HeaderFields::format>(u"format"),
    Color<&HeaderFields::color>(u"color"),
    Choice<&HeaderFields::alignment>(u"alignment", kHorizontal),
    Choice<&HeaderFields::alignment>(u"align", Alternate(kHorizontal)),
    Number<&HeaderFields::offset>(u"offset"),
};

// Two placement fields of CalendarFields are missing here because they come from the Date child,
// through kDayAttributes.
constexpr AttributeRule kCalendarAttributes[] = {
    Number<&CalendarFields::rasterx>(u"rasterx"),
    Number<&CalendarFields::rastery>(u"rastery"),
    Color<&CalendarFields::color>(u"color"),
    Color<&CalendarFields::saturdaycolor>(u"saturdaycolor"),
    Color<&CalendarFields::sundaycolor>(u"sundaycolor"),
    Color<&CalendarFields::todaycolor>(u"todaycolor"),
    Text<&CalendarFields::todayimage>(u"todayimage"),
    Number<&CalendarFields::offset>(u"offset"),
    Calendar<&CalendarFields::holidays>(u"holidays"),
    Choice<&CalendarFields::firstday>(
        u"firstday",
        {.keywords = kFirstDayWords, .anyCase = true, .otherwise = "Sunday is the first column"}),
    Choice<&CalendarFields::weeknumbers>(
        u"weeknumbers",
        {.keywords = kWeekNumberWords, .anyCase = true, .otherwise = "no week numbers are shown"}),
    Color<&CalendarFields::weeknumbercolor>(u"weeknumbercolor"),
};

constexpr AttributeRule kDateAttributes[] = {
    Text<&DateFields::format>(u"format"),
    Color<&DateFields::color>(u"color"),
    Color<&DateFields::saturdaycolor>(u"saturdaycolor"),
    Color<&DateFields::sundaycolor>(u"sundaycolor"),
    Choice<&DateFields::alignment>(u"alignment", kHorizontal),
    Choice<&DateFields::alignment>(u"align", Alternate(kHorizontal)),
    Calendar<&DateFields::holidays>(u"holidays"),
};

// The weight row is written out by hand, as it has its own value type and reader. Its fallback 700
// is the value of the word "normal" and has to change together with it.
constexpr AttributeRule kFontAttributes[] = {
    Text<&FontSpec::face>(u"font"),
    Number<&FontSpec::size>(u"size"),
    {.name = u"weight",
     .type = ValueType::kWeight,
     .keywords = kWeightWords,
     .fallback = 700,
     .otherwise = "the normal weight (700) is used",
     .read = &ReadWeight<&FontSpec::weight>},
};

// The value goes into IconRule::everyDay, so 1 means every day covered and 0, also the fallback,
// the start day only.
constexpr Keyword kMultidayWords[] = {{u"first", 0}, {u"every", 1}};

constexpr AttributeRule kIconAttributes[] = {
    Number<&IconRule::centerx>(u"centerx"),
    Number<&IconRule::centery>(u"centery"),
    Text<&IconRule::image>(u"image"),
    Text<&IconRule::category>(u"category"),
    Text<&IconRule::subject>(u"subject"),
    Choice<&IconRule::everyDay>(u"multiday", {.keywords = kMultidayWords,
                                              .anyCase = true,
                                              .otherwise = "only the start day is marked"}),
};

// "hide" equals the fallback, so writing it has the same effect as leaving the attribute out.
constexpr Keyword kShowWords[] = {{u"hide", 0}, {u"show", 1}};
constexpr ChoiceOptions kShow{
    .keywords = kShowWords, .anyCase = true, .otherwise = "it is not shown"};

// `days` and `lines` are stored as read, without bounds. AgendaDays and AgendaLines apply those on
// use: 0 days gives 7, and 500 gives 366.
constexpr AttributeRule kAgendaAttributes[] = {
    Number<&AgendaFields::days>(u"days"),
    Number<&AgendaFields::lines>(u"lines"),
    Text<&AgendaFields::format>(u"format"),
    Text<&AgendaFields::timeformat>(u"timeformat"),
    Text<&AgendaFields::allday>(u"allday"),
    Choice<&AgendaFields::showLocation>(u"location", kShow),
    Choice<&AgendaFields::showCalendarName>(u"calendarname", kShow),
    Text<&AgendaFields::more>(u"more"),
    Text<&AgendaFields::empty>(u"empty"),
    Text<&AgendaFields::category>(u"category"),
    Text<&AgendaFields::subject>(u"subject"),
    Color<&AgendaFields::color>(u"color"),
    Color<&AgendaFields::saturdaycolor>(u"saturdaycolor"),
    Color<&AgendaFields::sundaycolor>(u"sundaycolor"),
    Color<&AgendaFields::todaycolor>(u"todaycolor"),
    Calendar<&AgendaFields::holidays>(u"holidays"),
};

// The placement of the day numbers in their cells.
constexpr AttributeRule kDayAttributes[] = {
    Choice<&CalendarFields::dayAlign>(u"align", kHorizontal),
    Choice<&CalendarFields::dayVAlign>(u"valign", kVertical),
};

// The last Font child is the element's font.
bool BeginFont(ElementSpec& spec) {
  // Replaces an earlier font by a fresh one, so nothing of a previous Font child is merged into
  // the last.
  spec.font.emplace();
  return true;
}

// Icon children are rules in document order; a rule that cannot be stored is left out.
bool BeginIcon(ElementSpec& spec) {
  try {
    spec.icons.emplace_back();
  } catch (const std::bad_alloc&) {
    // False means there is no new record. Reading attributes after it would write into the
    // previous rule, or into an empty list.
    return false;
  }
  return true;
}

// The day placement lives in the CalendarFields that already exist, so there is nothing to create;
// a second such child writes over the first.
bool BeginDay(ElementSpec&) { return true; }

constexpr ChildRule kFont{u"Font", kFontAttributes, &BeginFont};
constexpr ChildRule kLineChildren[] = {kFont};
constexpr ChildRule kIcon{u"Icon", kIconAttributes, &BeginIcon};
// "Date" here is a child inside a Calendar and has nothing to do with the element kind of the same
// name, which has its own rows.
constexpr ChildRule kCalendarChildren[] = {kFont, kIcon, {u"Date", kDayAttributes, &BeginDay}};
constexpr ChildRule kAgendaChildren[] = {kFont, kIcon};

template <typename Fields>
void BeginFields(ElementSpec& spec) {
  // Discards whatever alternative was held, also one of the same kind, and starts again from the
  // defaults in which colours are given as black.
  spec.fields.emplace<Fields>();
}

// A new kind needs a row here, an enumerator and an alternative in the variant of ElementSpec. The
// enumerator and the Fields type in a row must belong together, as nothing checks that pairing.
constexpr ElementKindRule kElementKinds[] = {
    {ElementKind::kCalendarHeader, u"CalendarHeader", kHeaderAttributes, kLineChildren,
     &BeginFields<HeaderFields>},
    {ElementKind::kCalendar, u"Calendar", kCalendarAttributes, kCalendarChildren,
     &BeginFields<CalendarFields>},
    {ElementKind::kDate, u"Date", kDateAttributes, kLineChildren, &BeginFields<DateFields>},
    {ElementKind::kAgenda, u"Agenda", kAgendaAttributes, kAgendaChildren,
     &BeginFields<AgendaFields>},
};

}  // namespace

// The spans refer to constant tables with static storage, so they, and the pointers returned
// below, stay valid for the whole run.
std::span<const AttributeRule> SharedAttributes() { return kSharedAttributes; }

std::span<const ElementKindRule> ElementKinds() { return kElementKinds; }

// Element names match in any ASCII case, so "calendar" finds Calendar; an unknown name gives null.
const ElementKindRule* FindElementKind(std::u16string_view name) {
  for (const ElementKindRule& kind : kElementKinds) {
    if (EqualsIgnoringAsciiCase(name, kind.name)) return &kind;
  }
  return nullptr;
}

// Child names must match exactly, unlike element names: "font" finds nothing. The search covers
// only the given kind's children, so "Icon" is found for a Calendar but gives null for a Date.
const ChildRule* FindChild(const ElementKindRule& kind, std::u16string_view name) {
  for (const ChildRule& child : kind.children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

}  // namespace wendalore
