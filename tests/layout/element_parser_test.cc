/*
 * Feeds hand-built fake nodes to the element parser and checks the records it returns, then checks
 * the attribute readers and the name tables by themselves. Parse finds the rule for an element's
 * name and hands both to ParseElement, so most tests state only attributes, children and the
 * expected fields. Three outcomes are kept apart throughout: an attribute that is absent, one
 * whose text cannot be read, and a DOM call that fails. The last test walks the rule tables
 * themselves and uses Describe to compare records, so an attribute added to a table is covered
 * without a new case.
 */
#include "layout/element_parser.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/text.h"
#include "support/fake_xml.h"

namespace wendalore {
namespace {

using testing::FakeAttributes;
using testing::FakeNode;
using testing::FakeNodeData;

// Runs the parser on one element as if it were the only node of a list. A null result alone means
// that the parser gave no record; an unknown element name also fails the test, so a misspelt name
// cannot pass for a parser result.
std::optional<ElementSpec> Parse(const FakeNodeData& element) {
  const std::vector<FakeNodeData> holder{element};
  FakeNode node(holder, 0);
  const ElementKindRule* kind = FindElementKind(element.name);
  // ADD_FAILURE does not leave the function, so the line below still has to guard against the null
  // rule.
  if (!kind) ADD_FAILURE() << "no element kind of that name";
  return kind ? ParseElement(node, *kind) : std::nullopt;
}

TEST(ElementParserTest, ChildlessElementKeepsItsOwnAttributes) {
  const auto spec = Parse({u"Date",
                           {{u"file", u"d.png"},
                            {u"format", u"yyyy/MM/dd"},
                            {u"color", u"RGB(255, 0, 0)"},
                            {u"alignment", u"right"}},
                           {}});
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->kind, ElementKind::kDate);
  EXPECT_EQ(spec->file, u"d.png");
  EXPECT_EQ(spec->date().format, u"yyyy/MM/dd");
  EXPECT_EQ(spec->date().color, RGB(255, 0, 0));
  // A colour that was not written stays empty, which differs from a given black.
  EXPECT_FALSE(spec->date().saturdaycolor);
  EXPECT_EQ(spec->date().alignment, HorizontalAlign::kRight);
  EXPECT_FALSE(spec->font);
}

// The third Icon-level sibling cannot tell its name, and the walk stops there: the Font, the Date
// and the first Icon are kept, and the second Icon is never reached. The shared width of 70 is in
// the record, but the Calendar's own rasterx of 10 is not.
TEST(ElementParserTest, DomFailureDuringTheWalkKeepsWhatWasGathered) {
  FakeNodeData bad{u"x", {}, {}};
  // Makes reading this child's name fail, as opposed to a name that is merely unknown.
  bad.failName = true;
  const auto spec = Parse({u"Calendar",
                           {{u"width", u"70"}, {u"rasterx", u"10"}, {u"color", u"RGB(1, 2, 3)"}},
                           {{u"Font", {{u"size", u"12"}}, {}},
                            {u"Date", {{u"align", u"left"}, {u"valign", u"top"}}, {}},
                            {u"Icon", {{u"image", u"a.png"}}, {}},
                            bad,
                            {u"Icon", {{u"image", u"b.png"}}, {}}}});
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->width, 70);
  ASSERT_TRUE(spec->font);
  EXPECT_EQ(spec->font->size, 12);
  // Asserted because the next line indexes the list. A count of 2 would mean that the walk went on
  // past the failure.
  ASSERT_EQ(spec->icons.size(), 1u);
  EXPECT_EQ(spec->icons[0].image, u"a.png");
  EXPECT_EQ(spec->calendar().dayAlign, HorizontalAlign::kLeft);
  EXPECT_EQ(spec->calendar().dayVAlign, VerticalAlign::kTop);
  // The kind's own attributes are not read: zeros, colours "given" black.
  EXPECT_EQ(spec->calendar().rasterx, 0);
  // Black although RGB(1, 2, 3) was written, and todaycolor is black although nothing was written.
  // After a complete walk an absent colour would be empty instead.
  EXPECT_EQ(spec->calendar().color, RGB(0, 0, 0));
  EXPECT_EQ(spec->calendar().todaycolor, RGB(0, 0, 0));
}

// A child that has a known name but no attribute map counts as a DOM failure, not as a child
// without attributes. The header's own format is then left unread, as after a failing name.
TEST(ElementParserTest, ChildWithoutAttributeMapFailsTheWalk) {
  FakeNodeData font{u"Font", {{u"size", u"9"}}, {}};
  font.noAttributes = true;
  const auto spec = Parse({u"CalendarHeader", {{u"format", u"MMMM"}}, {font}});
  ASSERT_TRUE(spec);
  EXPECT_FALSE(spec->font);
  EXPECT_FALSE(spec->header().format);
}

// Without a map on the element itself there is nothing to start from, so the whole record is
// missing. The name is a known one, so the empty result comes from the parser and not from the
// lookup.
TEST(ElementParserTest, ElementWithoutAttributeMapGivesNoRecord) {
  FakeNodeData element{u"Date", {}, {}};
  element.noAttributes = true;
  EXPECT_FALSE(Parse(element));
}

// Of two Font children the later one gives face and size, and the text node between them is
// skipped. Weight keywords are matched with their case: "bold" gives 900, while "Bold" falls back
// to 700.
TEST(ElementParserTest, LastFontCountsAndWeightsAreHeavy) {
  struct {
    const char16_t* weight;  // null: attribute absent
    std::int32_t expected;
  } cases[] = {{nullptr, 700}, {u"normal", 700}, {u"bold", 900}, {u"Bold", 700}, {u"", 700}};
  for (const auto& c : cases) {
    std::map<std::u16string, std::u16string> second{{u"font", u"IPAGothic"}, {u"size", u"14"}};
    // Leaves the attribute out altogether for null, so that absent and empty are tested as
    // separate cases.
    if (c.weight) second[u"weight"] = c.weight;
    const auto spec = Parse({u"Date",
                             {},
                             {{u"Font", {{u"font", u"First"}, {u"size", u"30"}}, {}},
                              {u"#text", {}, {}},
                              {u"Font", second, {}}}});
    // The font is asserted together with the record because the lines below dereference both.
    ASSERT_TRUE(spec && spec->font);
    EXPECT_EQ(spec->font->face, u"IPAGothic");
    EXPECT_EQ(spec->font->size, 14);
    EXPECT_EQ(spec->font->weight, c.expected) << (c.weight ? "given" : "absent");
  }
}

// Weights by number and name; "normal", "bold", no weight and any other text keep their
// readings, which layouts rely on.
TEST(ElementParserTest, WeightsByNumberAndName) {
  // A number counts only when it is plain digits from 100 to 900, and it is kept as it stands, so
  // 450 is not rounded. 99 and 950 are out of range, and "0400", " 400", "400px" and "-400" are
  // not in the accepted form; all of them read as 700.
  const struct {
    const char16_t* weight;
    std::int32_t expected;
  } cases[] = {
      {u"thin", 100},     {u"light", 300},     {u"regular", 400}, {u"medium", 500},
      {u"semibold", 600}, {u"extrabold", 800}, {u"black", 900},   {u"100", 100},
      {u"400", 400},      {u"450", 450},       {u"900", 900},     {u"normal", 700},
      {u"bold", 900},     {u"Regular", 700},   {u"99", 700},      {u"950", 700},
      {u"0400", 700},     {u" 400", 700},      {u"400px", 700},   {u"-400", 700},
      {u"heavy", 700},    {u"", 700},
  };
  for (const auto& c : cases) {
    const auto spec = Parse({u"Date", {}, {{u"Font", {{u"weight", c.weight}}, {}}}});
    ASSERT_TRUE(spec && spec->font);
    EXPECT_EQ(spec->font->weight, c.expected) << Utf16ToUtf8(c.weight);
  }
}

// The text style attributes every kind reads, with their defaults when absent.
TEST(ElementParserTest, TextStyleOfEveryKind) {
  // Members not named in an expected style keep the defaults of TextStyle, so an empty one stands
  // for no attributes at all. An outlinewidth of "abc" is present but unreadable and gives 0
  // instead of the default; "yes" does not switch antialias on, while "TRUE" does.
  const struct {
    std::map<std::u16string, std::u16string> attributes;
    TextStyle expected;
  } cases[] = {
      {{}, {}},
      {{{u"antialias", u"true"}}, {.antialias = true}},
      {{{u"antialias", u"TRUE"}}, {.antialias = true}},
      {{{u"antialias", u"yes"}}, {}},
      {{{u"antialias", u"false"}}, {}},
      {{{u"outline", u"RGB(1, 2, 3)"}}, {.outline = RGB(1, 2, 3)}},
      {{{u"outline", u"RGB(1, 2, 3)"}, {u"outlinewidth", u"3"}},
       {.outline = RGB(1, 2, 3), .outlinewidth = 3}},
      {{{u"outlinewidth", u"abc"}}, {.outlinewidth = 0}},
      {{{u"shadow", u"RGB(0, 0, 0)"}, {u"shadowx", u"-2"}},
       {.shadow = RGB(0, 0, 0), .shadowx = -2}},
      {{{u"shadowy", u"4"}}, {.shadowy = 4}},
  };
  // Turns a style into one string, so that a mismatch prints all six values together. An absent
  // colour shows as "-" and a given black as "0", which keeps the two apart.
  const auto text = [](const TextStyle& s) {
    return std::to_string(s.antialias) + " " + (s.outline ? std::to_string(*s.outline) : "-") +
           " " + std::to_string(s.outlinewidth) + " " +
           (s.shadow ? std::to_string(*s.shadow) : "-") + " " + std::to_string(s.shadowx) + " " +
           std::to_string(s.shadowy);
  };
  for (const auto& c : cases) {
    // The same attributes go through several kinds, since they are read by shared rules and not by
    // each kind's own table.
    for (const char16_t* kind : {u"CalendarHeader", u"Calendar", u"Date"}) {
      const auto spec = Parse({kind, c.attributes, {}});
      ASSERT_TRUE(spec);
      EXPECT_EQ(text(spec->style), text(c.expected)) << Utf16ToUtf8(kind);
    }
  }
}

// The Font child still yields a font record with its size; only the face is null, which tells a
// missing attribute from an empty name.
TEST(ElementParserTest, FontWithoutFaceLeavesItNull) {
  const auto spec = Parse({u"Date", {}, {{u"Font", {{u"size", u"10"}}, {}}}});
  ASSERT_TRUE(spec && spec->font);
  EXPECT_FALSE(spec->font->face);
}

// Covers a full Calendar: its own attributes, the shared margins, and children of which one is
// skipped because its name is written in lower case.
TEST(ElementParserTest, CalendarChildrenAndAttributes) {
  const auto spec = Parse({u"Calendar",
                           {{u"rasterx", u"20"},
                            {u"rastery", u"16"},
                            {u"marginx", u"2"},
                            {u"marginy", u"3"},
                            {u"sundaycolor", u"RGB(255,0,0)"},
                            {u"todaycolor", u"RGB(0, 0, 255)"},
                            {u"todayimage", u"today.png"},
                            {u"offset", u"-1"}},
                           {{u"Date", {{u"align", u"center"}, {u"valign", u"bottom"}}, {}},
                            {u"Icon",
                             {{u"image", u"m.png"},
                              {u"category", u"all"},
                              {u"subject", u"meeting"},
                              {u"centerx", u"5"},
                              {u"centery", u"-3"}},
                             {}},
                            {u"icon", {{u"image", u"ignored.png"}}, {}},
                            {u"Icon", {{u"category", u"Work"}}, {}},
                            {u"Date", {{u"align", u"right"}}, {}}}});
  ASSERT_TRUE(spec);
  const CalendarFields& f = spec->calendar();
  EXPECT_EQ(f.rasterx, 20);
  EXPECT_EQ(f.rastery, 16);
  EXPECT_EQ(spec->marginx, 2);
  EXPECT_EQ(spec->marginy, 3);
  // Empty because color was not written and the walk succeeded; a failed walk would have left
  // black here.
  EXPECT_FALSE(f.color);
  EXPECT_EQ(f.sundaycolor, RGB(255, 0, 0));
  EXPECT_EQ(f.todaycolor, RGB(0, 0, 255));
  EXPECT_EQ(f.todayimage, u"today.png");
  EXPECT_EQ(f.offset, -1);
  // The second Date child sets both alignments, its missing valign as none.
  EXPECT_EQ(f.dayAlign, HorizontalAlign::kRight);
  EXPECT_EQ(f.dayVAlign, VerticalAlign::kNone);
  // Three icon-like children were given, but "icon" does not match "Icon", so two remain, in
  // document order.
  ASSERT_EQ(spec->icons.size(), 2u);
  EXPECT_EQ(spec->icons[0].image, u"m.png");
  EXPECT_EQ(spec->icons[0].category, u"all");
  EXPECT_EQ(spec->icons[0].subject, u"meeting");
  EXPECT_EQ(spec->icons[0].centerx, 5);
  EXPECT_EQ(spec->icons[0].centery, -3);
  // An Icon without an image is still recorded, with a null image, and keeps its category.
  EXPECT_FALSE(spec->icons[1].image);
  EXPECT_EQ(spec->icons[1].category, u"Work");
}

// The keywords of holidays, firstday and weeknumbers match in any case, but the whole text has to
// match. Any other holidays text, even an empty one, is taken as a file path exactly as written;
// an unknown firstday falls back to Sunday, and an unknown weeknumbers to off.
TEST(ElementParserTest, GridOptionKeywordsIgnoreCase) {
  struct {
    std::map<std::u16string, std::u16string> attributes;
    HolidayKind holidays;
    std::u16string path;
    // Days count from Sunday as 0, so Monday is 1 and Saturday 6.
    FirstWeekday firstday;
    bool weeknumbers;
  } cases[] = {
      {{}, HolidayKind::kBuiltin, u"", 0, false},
      {{{u"holidays", u"BuiltIn"}, {u"firstday", u"Monday"}, {u"weeknumbers", u"ISO"}},
       HolidayKind::kBuiltin,
       u"",
       1,
       true},
      {{{u"holidays", u"NONE"}, {u"firstday", u"SATURDAY"}, {u"weeknumbers", u"iso"}},
       HolidayKind::kNone,
       u"",
       6,
       true},
      {{{u"holidays", u"Holidays/at.ics"}, {u"firstday", u"sunday"}, {u"weeknumbers", u"yes"}},
       HolidayKind::kFile,
       u"Holidays/at.ics",
       0,
       false},
      // Not keywords: a blank around a word, another weekday, an empty text.
      {{{u"holidays", u" none"}, {u"firstday", u"tuesday"}, {u"weeknumbers", u"iso "}},
       HolidayKind::kFile,
       u" none",
       0,
       false},
      {{{u"holidays", u""}, {u"firstday", u""}, {u"weeknumbers", u""}},
       HolidayKind::kFile,
       u"",
       0,
       false},
      {{{u"firstday", u"mon"}, {u"holidays", u"/usr/share/holidays"}},
       HolidayKind::kFile,
       u"/usr/share/holidays",
       0,
       false},
  };
  for (const auto& c : cases) {
    // The same attributes are parsed as a Calendar and again as a Date below, because both kinds
    // read holidays.
    const auto calendar = Parse({u"Calendar", c.attributes, {}});
    ASSERT_TRUE(calendar);
    const CalendarFields& f = calendar->calendar();
    EXPECT_EQ(f.holidays.kind, c.holidays);
    EXPECT_EQ(f.holidays.path, c.path);
    EXPECT_EQ(f.firstday, c.firstday);
    EXPECT_EQ(f.weeknumbers, c.weeknumbers);
    // Date elements colour days too; the grid's other options are not theirs.
    const auto date = Parse({u"Date", c.attributes, {}});
    ASSERT_TRUE(date);
    EXPECT_EQ(date->date().holidays.kind, c.holidays);
    EXPECT_EQ(date->date().holidays.path, c.path);
  }
}

// The second element sets only color, to show that an absent weeknumbercolor stays empty in the
// record and does not take over the text colour.
TEST(ElementParserTest, WeekNumberColour) {
  const auto given = Parse({u"Calendar", {{u"weeknumbercolor", u"RGB(1, 2, 3)"}}, {}});
  const auto absent = Parse({u"Calendar", {{u"color", u"RGB(1, 2, 3)"}}, {}});
  ASSERT_TRUE(given && absent);
  EXPECT_EQ(given->calendar().weeknumbercolor, OptionalColor(RGB(1, 2, 3)));
  EXPECT_EQ(absent->calendar().weeknumbercolor, std::nullopt);
}

// Children that a kind does not list are passed over without failing the walk: the header's own
// format and offset are still read.
TEST(ElementParserTest, IconAndDateChildrenBelongToCalendarsOnly) {
  const auto spec =
      Parse({u"CalendarHeader",
             {{u"format", u"MMMM yyyy"}, {u"offset", u"2"}},
             {{u"Icon", {{u"image", u"a.png"}}, {}}, {u"Date", {{u"align", u"left"}}, {}}}});
  ASSERT_TRUE(spec);
  EXPECT_TRUE(spec->icons.empty());
  EXPECT_EQ(spec->header().format, u"MMMM yyyy");
  EXPECT_EQ(spec->header().offset, 2);
}

// "middle" is no alignment keyword, so align gets its turn; a readable alignment of "left" wins
// over an align of "right". The match minds case, so "Right" without an align gives none.
TEST(ElementParserTest, AlignmentFallsBackToAlignOnlyWhenItGaveNothing) {
  struct {
    std::map<std::u16string, std::u16string> attributes;
    HorizontalAlign expected;
  } cases[] = {
      {{{u"alignment", u"middle"}, {u"align", u"center"}}, HorizontalAlign::kCenter},
      {{{u"alignment", u"left"}, {u"align", u"right"}}, HorizontalAlign::kLeft},
      {{{u"align", u"right"}}, HorizontalAlign::kRight},
      {{{u"alignment", u"Right"}}, HorizontalAlign::kNone},
      {{}, HorizontalAlign::kNone},
  };
  for (const auto& c : cases) {
    const auto header = Parse({u"CalendarHeader", c.attributes, {}});
    const auto date = Parse({u"Date", c.attributes, {}});
    ASSERT_TRUE(header && date);
    EXPECT_EQ(header->header().alignment, c.expected);
    EXPECT_EQ(date->date().alignment, c.expected);
  }
}

// Calls the readers directly on one set of attributes. Whole numbers skip leading white space,
// take a sign and stop at the first character that is no digit, so "12px" gives 12 and "abc" gives
// 0.
TEST(ElementParserTest, AttributeReaders) {
  FakeAttributes attributes({{u"size", u"12px"},
                             {u"word", u"abc"},
                             {u"neg", u" -5"},
                             {u"big", u"99999999999"},
                             {u"small", u"-99999999999"},
                             {u"min", u"-2147483648"},
                             {u"tabbed", u"\t\n+7"},
                             {u"file", u""},
                             {u"red", u"RGB(255, 0, 0)"},
                             {u"tight", u"RGB(255,0,0)"},
                             {u"lower", u"rgb(255, 0, 0)"},
                             {u"wrap", u"RGB(300, -1, 0)"},
                             {u"short", u"RGB(10, 20)"},
                             {u"valign", u"center"}});
  // Numbers beyond 32 bits stop at the nearest limit and do not wrap. The lowest value is written
  // as -2147483647 - 1 because 2147483648 does not fit an int. "Size" gives 0 because attribute
  // names mind case.
  struct {
    const char16_t* name;
    std::int32_t expected;
  } ints[] = {{u"size", 12},
              {u"word", 0},
              {u"neg", -5},
              {u"big", 2147483647},
              {u"small", -2147483647 - 1},
              {u"min", -2147483647 - 1},
              {u"tabbed", 7},
              {u"Size", 0},
              {u"absent", 0}};
  for (const auto& c : ints) {
    // The message shows the first three characters of the name, so each name in these tables needs
    // at least three.
    EXPECT_EQ(ReadIntAttribute(attributes, c.name), c.expected) << std::string(c.name, c.name + 3);
  }
  // A present but empty text is an empty string; the absent path on the next line is null.
  EXPECT_EQ(ReadStringAttribute(attributes, u"file"), std::u16string());
  EXPECT_FALSE(ReadStringAttribute(attributes, u"path"));

  // Each part is taken modulo 256: 300 gives 44 and -1 gives 255. A missing third number counts as
  // 0, and a text not in the RGB form gives black, whereas only an absent attribute gives no
  // colour.
  struct {
    const char16_t* name;
    OptionalColor expected;
  } colors[] = {{u"red", RGB(255, 0, 0)},   {u"tight", RGB(255, 0, 0)}, {u"lower", RGB(0, 0, 0)},
                {u"wrap", RGB(44, 255, 0)}, {u"short", RGB(10, 20, 0)}, {u"absent", std::nullopt}};
  for (const auto& c : colors) {
    EXPECT_EQ(ReadColorAttribute(attributes, c.name), c.expected)
        << std::string(c.name, c.name + 3);
  }
  const ChildRule* day = FindChild(*FindElementKind(u"Calendar"), u"Date");
  ASSERT_TRUE(day);
  // Relies on valign being the second attribute in the table of the Calendar's Date child;
  // reordering that table breaks this check.
  EXPECT_EQ(ReadChoiceAttribute(attributes, day->attributes[1]),
            static_cast<std::int32_t>(VerticalAlign::kCenter));

  // Every lookup in this set fails, so the "3" is never seen. A failed read looks like an absent
  // attribute: 0 for a number and no colour, rather than the black of an unreadable text.
  FakeAttributes failing({{u"size", u"3"}}, /*fail=*/true);
  EXPECT_EQ(ReadIntAttribute(failing, u"size"), 0);
  EXPECT_FALSE(ReadColorAttribute(failing, u"size"));
}

TEST(ElementParserTest, ChoicesReadTheirKeywordsOrTheirFallback) {
  static constexpr Keyword kWords[] = {{u"one", 1}, {u"two", 2}};
  // The fallback of 7 is no keyword's value, so a result of 7 can only mean that nothing matched.
  const AttributeRule exact{
      .name = u"n", .type = ValueType::kChoice, .keywords = kWords, .fallback = 7};
  // A copy that differs in this flag alone, so "TWO" gives 7 by the first rule and 2 by this one.
  AttributeRule anyCase = exact;
  anyCase.anyCase = true;
  const struct {
    const char16_t* text;  // null: absent
    std::int32_t exact;
    std::int32_t anyCase;
  } cases[] = {{nullptr, 7, 7}, {u"one", 1, 1}, {u"TWO", 7, 2},
               {u" two", 7, 7}, {u"", 7, 7},    {u"three", 7, 7}};
  for (const auto& c : cases) {
    std::map<std::u16string, std::u16string> map;
    // An absent attribute and an empty one are different inputs, though both end in the fallback.
    if (c.text) map[u"n"] = c.text;
    FakeAttributes attributes(map);
    const std::string shown =
        c.text ? std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
               : "absent";
    EXPECT_EQ(ReadChoiceAttribute(attributes, exact), c.exact) << shown;
    EXPECT_EQ(ReadChoiceAttribute(attributes, anyCase), c.anyCase) << shown;
  }
}

// Element names match in any case but must match whole, so "Dates" finds nothing. The names of
// children are held to their exact case and to the kind they belong to.
TEST(ElementParserTest, KindsAreFoundByTheirNamesInAnyCase) {
  const struct {
    const char16_t* name;
    std::optional<ElementKind> kind;
  } cases[] = {{u"CalendarHeader", ElementKind::kCalendarHeader},
               {u"calendarheader", ElementKind::kCalendarHeader},
               {u"CALENDAR", ElementKind::kCalendar},
               {u"date", ElementKind::kDate},
               {u"agenda", ElementKind::kAgenda},
               {u"Dates", std::nullopt},
               {u"", std::nullopt}};
  for (const auto& c : cases) {
    const ElementKindRule* kind = FindElementKind(c.name);
    // Wraps the kind in an optional so that a missing rule can be compared like any other value.
    EXPECT_EQ(kind ? std::optional(kind->kind) : std::nullopt, c.kind)
        << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
  }
  // Children are matched as written.
  EXPECT_TRUE(FindChild(*FindElementKind(u"Calendar"), u"Icon"));
  EXPECT_FALSE(FindChild(*FindElementKind(u"Calendar"), u"icon"));
  // A Date element has no Icon child, and an Agenda has Icon but not Date: each kind has its own
  // list of children.
  EXPECT_FALSE(FindChild(*FindElementKind(u"Date"), u"Icon"));
  EXPECT_TRUE(FindChild(*FindElementKind(u"Agenda"), u"Icon"));
  EXPECT_FALSE(FindChild(*FindElementKind(u"Agenda"), u"Date"));
}

// Every field of a record as text, so that two records can be told apart.
std::string Describe(const ElementSpec& spec) {
  // Each value ends in a blank and texts stand in quotes, so a null text, an empty one and
  // neighbouring fields cannot run into each other.
  std::string text;
  const auto add = [&](const auto& value) {
    using T = std::decay_t<decltype(value)>;
    // Types with an empty state or several parts are handled first. Everything else must convert
    // to a 64-bit integer, as numbers, flags and enumerations do; a field of another type needs a
    // branch of its own here or it will not compile.
    if constexpr (std::is_same_v<T, OwnedString>) {
      if (value) {
        text += '"';
        text += Utf16ToUtf8(*value);
        text += '"';
      } else {
        text += "null";
      }
    } else if constexpr (std::is_same_v<T, OptionalColor>) {
      text += value ? std::to_string(*value) : std::string("none");
    } else if constexpr (std::is_same_v<T, HolidaySource>) {
      text += std::to_string(static_cast<int>(value.kind)) + ":" + Utf16ToUtf8(value.path);
    } else {
      text += std::to_string(static_cast<std::int64_t>(value));
    }
    text += " ";
  };
  // Fields looped over together must share one type, because the braces form a single initializer
  // list.
  for (const auto& v : {spec.x, spec.y, spec.width, spec.height, spec.marginx, spec.marginy})
    add(v);
  add(spec.file);
  add(spec.path);
  add(spec.style.antialias);
  for (const auto& v : {spec.style.outline, spec.style.shadow}) add(v);
  for (const auto& v : {spec.style.outlinewidth, spec.style.shadowx, spec.style.shadowy}) add(v);
  // Without a font nothing is added, so a record with one always reads differently.
  if (spec.font) {
    add(spec.font->face);
    add(spec.font->size);
    add(spec.font->weight);
  }
  // An icon adds its fields even when they are all empty, so the number of icons shows in the text
  // as well.
  for (const IconRule& icon : spec.icons) {
    add(icon.centerx);
    add(icon.centery);
    add(icon.image);
    add(icon.category);
    add(icon.subject);
    add(icon.everyDay);
  }
  // The variant holds the fields of one kind, so one branch at most applies. A field added to a
  // kind has to be added to its branch, or the table test below sees no change when it is read.
  if (const auto* f = std::get_if<HeaderFields>(&spec.fields)) {
    add(f->format);
    add(f->color);
    add(f->alignment);
    add(f->offset);
  } else if (const auto* f = std::get_if<CalendarFields>(&spec.fields)) {
    for (const auto& v : {f->rasterx, f->rastery, f->offset}) add(v);
    add(f->dayAlign);
    add(f->dayVAlign);
    for (const auto& v :
         {f->color, f->saturdaycolor, f->sundaycolor, f->todaycolor, f->weeknumbercolor}) {
      add(v);
    }
    add(f->todayimage);
    add(f->holidays);
    add(f->firstday);
    add(f->weeknumbers);
  } else if (const auto* f = std::get_if<DateFields>(&spec.fields)) {
    add(f->format);
    for (const auto& v : {f->color, f->saturdaycolor, f->sundaycolor}) add(v);
    add(f->alignment);
    add(f->holidays);
  } else if (const auto* f = std::get_if<AgendaFields>(&spec.fields)) {
    add(f->days);
    add(f->lines);
    for (const auto& v : {f->format, f->timeformat, f->allday, f->more, f->empty, f->category,
                          f->subject}) {
      add(v);
    }
    add(f->showLocation);
    add(f->showCalendarName);
    for (const auto& v : {f->color, f->saturdaycolor, f->sundaycolor, f->todaycolor}) add(v);
    add(f->holidays);
  }
  return text;
}

// Every attribute a table names is read into the record: written with a value other than its
// empty one, it changes what the parser gives.
TEST(ElementParserTest, EveryAttributeOfTheTablesIsRead) {
  // Picks a text that must change the record. For keywords it is the last of the list, which
  // therefore has to differ in value from the fallback; the list must not be empty.
  const auto valueFor = [](const AttributeRule& rule) -> std::u16string {
    switch (rule.type) {
      case ValueType::kNumber:
        return u"5";
      case ValueType::kColor:
        return u"RGB(1, 2, 3)";
      case ValueType::kChoice:
      case ValueType::kWeight:
        return std::u16string(rule.keywords.back().word);
      case ValueType::kText:
      case ValueType::kCalendar:
        return u"some/name";
    }
    // Reached by none of the cases above; leaving out a default label lets the compiler warn about
    // a new value type.
    return {};
  };
  for (const ElementKindRule& kind : ElementKinds()) {
    const std::u16string name(kind.name);
    // Shared attributes and the kind's own are tested alike, since an element may carry both.
    std::vector<AttributeRule> rules(SharedAttributes().begin(), SharedAttributes().end());
    rules.insert(rules.end(), kind.attributes.begin(), kind.attributes.end());
    // The record of the bare element is what each single attribute is compared with.
    const auto empty = Parse({name, {}, {}});
    ASSERT_TRUE(empty);
    for (const AttributeRule& rule : rules) {
      // One attribute at a time, so that an unread one cannot hide behind another that did change
      // the record.
      const auto spec = Parse({name, {{std::u16string(rule.name), valueFor(rule)}}, {}});
      ASSERT_TRUE(spec);
      EXPECT_NE(Describe(*spec), Describe(*empty))
          << Utf16ToUtf8(name) << " " << Utf16ToUtf8(rule.name);
    }
    for (const ChildRule& child : kind.children) {
      const std::u16string childName(child.name);
      // The bare child is the base line here, not the bare element: an Icon child without
      // attributes already adds an entry and would make any comparison differ.
      const auto without = Parse({name, {}, {{childName, {}, {}}}});
      ASSERT_TRUE(without);
      for (const AttributeRule& rule : child.attributes) {
        const auto with =
            Parse({name, {}, {{childName, {{std::u16string(rule.name), valueFor(rule)}}, {}}}});
        ASSERT_TRUE(with);
        EXPECT_NE(Describe(*with), Describe(*without))
            << Utf16ToUtf8(name) << " <" << Utf16ToUtf8(child.name) << "> "
            << Utf16ToUtf8(rule.name);
      }
    }
  }
}

}  // namespace
}  // namespace wendalore
