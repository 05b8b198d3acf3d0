// What the layout run says when the user asks why a picture is missing or looks wrong.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "layout/element_kinds.h"
#include "layout/layout_run_fixture.h"
#include "platform/text.h"

namespace wendalore {
namespace {

// The run's own tests, on what it says.
class LayoutExplainTest : public testing::LayoutRunTest {
 protected:
  // How a line about the document as a whole begins. Run writes its text to this path, and a run's
  // first line is this text, alone or with the reason for a refusal.
  std::string Layout() const { return "layout " + (folder_ / "layout.xml"); }
};

TEST_F(LayoutExplainTest, SaysWhyADocumentGivesNoPicture) {
  // 1001 attributes, a0 to a1000, are one more than the limit. Their names differ because a
  // repeated name would make the document ill-formed and give another message.
  std::string attributes;
  for (int i = 0; i < 1001; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
  // Entity a holds 1000 characters and b ten times a, so 500 uses of b expand to 5,000,000
  // characters. The document itself is only about 11 kB, so the size limit does not catch it
  // first.
  std::string entities = "<!DOCTYPE wendalore [<!ENTITY a \"" + std::string(1000, 'a') + "\">";
  entities += "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><wendalore>";
  for (int i = 0; i < 500; ++i) entities += "<Date format=\"&b;\"/>";
  entities += "</wendalore>";
  // Column 43 in the first case is just past the 42 characters of that line. The comment case
  // holds 1 MiB of blanks alone, so the tags around them carry it over the limit. The note on case
  // is given for "Wendalore" but not for "layout", which differs in more than case.
  const struct {
    std::string text;
    std::string line;  // after the layout's path
  } cases[] = {
      {"<wendalore><Date file=\"d.png\"></wendalore>",
       ": not well-formed: line 1, column 43: Opening and ending tag mismatch: Date line 1 and "
       "wendalore; no picture is made"},
      {"", ": not well-formed: line 1, column 1: Document is empty; no picture is made"},
      {"<!DOCTYPE wendalore SYSTEM \"file:///etc/passwd\"><wendalore/>",
       ": refused: it names an outside resource (a DTD or an external entity); no picture is made"},
      {"<wendalore><Date" + attributes + "/></wendalore>",
       ": refused: an element carries more than 1000 attributes; no picture is made"},
      {"<wendalore><!--" + std::string(1 << 20, ' ') + "--></wendalore>",
       ": refused: it is larger than 1 MiB; no picture is made"},
      {entities, ": refused: its entities expand the attribute values to more than"},
      {"<Wendalore><Date file=\"d.png\"/></Wendalore>",
       ": the root element is <Wendalore>, not <wendalore> (the name is case-sensitive); no "
       "picture is made"},
      {"<layout><Date file=\"d.png\"/></layout>",
       ": the root element is <layout>, not <wendalore>; no picture is made"},
      {"<wendalore><!-- nothing yet --></wendalore>",
       ": the root holds no CalendarHeader, Calendar, Date or Agenda element"},
  };
  for (const auto& c : cases) {
    // The recorded specs are cleared by hand, so that one left by an earlier case is not blamed on
    // this one.
    render_.specs.clear();
    Run(c.text);
    EXPECT_TRUE(render_.specs.empty()) << c.line;
    EXPECT_TRUE(explain_.Heard(Layout() + c.line)) << explain_.All();
  }
  // This form takes a path instead of a text, so a file that was never written can be named.
  Run(folder_ / "missing.xml", u"/nonexistent/");
  EXPECT_EQ(explain_.lines,
            (std::vector<std::string>{"layout " + (folder_ / "missing.xml") +
                                      ": No such file or directory; no picture is made"}));
}

// Misspelt names get a suggestion when a known one is near, and "case matters" is added when only
// the case is wrong. Clock and the header's holidays have no near name and get none. The namespace
// declaration and the prefixed x:note are passed over in silence.
TEST_F(LayoutExplainTest, NamesWhatTheRunDoesNotReadWithTheNearestKnownName) {
  Run(R"xml(<wendalore>
  <Calender file="c.png" rasterx="20" rastery="16"/>
  <Date file="d.png" fromat="d" colour="RGB(0, 0, 0)" Width="20" holidays="none">
    <font size="9"/>
    <Font font="DejaVu Sans" sise="9"/>
  </Date>
  <Calendar file="m.png" rasterx="20" firstday="monday" weeknumbers="iso" weeknumbercolor="RGB(1, 2, 3)">
    <Icon image="i.png" categroy="Work"/>
    <Date align="center" valing="top"/>
    <Fonts/>
  </Calendar>
  <CalendarHeader file="h.png" holidays="none" xmlns:x="urn:x" x:note="mine"/>
  <Clock file="k.png"/>
</wendalore>)xml");
  const std::vector<std::string> expected = {
      Layout(),
      "line 2: <Calender> is not a layout element, skipped (did you mean <Calendar>?)",
      "line 3: <Date> has no attribute \"fromat\", ignored (did you mean \"format\"?)",
      "line 3: <Date> has no attribute \"colour\", ignored (did you mean \"color\"?)",
      "line 3: <Date> has no attribute \"Width\", ignored (did you mean \"width\"? case matters)",
      "line 4: <font> in <Date> is not read, ignored (did you mean <Font>? case matters)",
      "line 5: <Font> in <Date> has no attribute \"sise\", ignored (did you mean \"size\"?)",
      "line 3: <Date>: rendered",
      "line 8: <Icon> in <Calendar> has no attribute \"categroy\", ignored (did you mean "
      "\"category\"?)",
      "line 9: <Date> in <Calendar> has no attribute \"valing\", ignored (did you mean "
      "\"valign\"?)",
      "line 10: <Fonts> in <Calendar> is not read, ignored (did you mean <Font>?)",
      "line 7: <Calendar>: rendered",
      "line 12: <CalendarHeader> has no attribute \"holidays\", ignored",
      "line 12: <CalendarHeader>: rendered",
      "line 13: <Clock> is not a layout element, skipped",
  };
  EXPECT_EQ(explain_.lines, expected) << explain_.All();
}

// A value is remarked on when its text is not in the expected form, even if something could be
// read from it: "100px" still gives 100. The x of " -3 " draws no remark, so blanks around a
// number are accepted.
TEST_F(LayoutExplainTest, SaysWhichValuesReadOtherwiseThanWritten) {
  Run(R"xml(<wendalore>
  <Date file="d.png" format="d" width="100px" height="tall" x=" -3 " color="red" saturdaycolor="RGB(300, 0, 0)" alignment="centre">
    <Font size="12" weight="Bold"/>
  </Date>
  <Calendar file="m.png" rasterx="20" rastery="16" sundaycolor="RGB(1, 2)" todaycolor="RGB(0, 0, 0)">
    <Date align="right" valign="middle"/>
  </Calendar>
</wendalore>)xml");
  // The todaycolor of RGB(0, 0, 0) is missing here on purpose: it is properly written, though it
  // has the same value that "red" falls back to. "centre" is near enough to "center" for a
  // suggestion, "middle" is not.
  const std::vector<std::string> expected = {
      Layout(),
      "line 2: <Date> width \"100px\" is not a whole number: it reads as 100",
      "line 2: <Date> height \"tall\" is not a whole number: it reads as 0",
      "line 2: <Date> color \"red\" is not written RGB(r, g, b) with three numbers: it reads as "
      "RGB(0, 0, 0)",
      "line 2: <Date> saturdaycolor \"RGB(300, 0, 0)\" has a number outside 0 to 255, taken "
      "modulo 256: it reads as RGB(44, 0, 0)",
      "line 2: <Date> alignment \"centre\" is not left, center or right: the default placement "
      "is used (did you mean \"center\"?)",
      "line 3: <Font> in <Date> weight \"Bold\" is not normal, bold, thin, light, regular, "
      "medium, semibold, extrabold, black or a number from 100 to 900: the normal weight (700) "
      "is used (did you mean \"bold\"? case matters)",
      "line 2: <Date>: rendered",
      "line 5: <Calendar> sundaycolor \"RGB(1, 2)\" is not written RGB(r, g, b) with three "
      "numbers: it reads as RGB(1, 2, 0)",
      "line 6: <Date> in <Calendar> valign \"middle\" is not top, center or bottom: the default "
      "placement is used",
      "line 5: <Calendar>: rendered",
  };
  EXPECT_EQ(explain_.lines, expected) << explain_.All();
}

// The first Calendar mixes upper and lower case in its keywords and draws no remark, since these
// three ignore case. In the second each bad value is reported with what is used in its place.
TEST_F(LayoutExplainTest, SaysWhichGridChoicesReadOtherwiseThanWritten) {
  Run(R"xml(<wendalore>
  <Calendar file="a.png" rasterx="20" rastery="16" firstday="MONDAY" weeknumbers="Iso" holidays="None"/>
  <Calendar file="b.png" rasterx="20" rastery="16" firstday="friday" weeknumbers="yes" weeknumbercolor="grey"/>
</wendalore>)xml");
  const std::vector<std::string> expected = {
      Layout(),
      "line 2: <Calendar>: rendered",
      "line 3: <Calendar> firstday \"friday\" is not sunday, monday or saturday: Sunday is the "
      "first column",
      "line 3: <Calendar> weeknumbers \"yes\" is not iso: no week numbers are shown",
      "line 3: <Calendar> weeknumbercolor \"grey\" is not written RGB(r, g, b) with three "
      "numbers: it reads as RGB(0, 0, 0)",
      "line 3: <Calendar>: rendered",
  };
  EXPECT_EQ(explain_.lines, expected) << explain_.All();
}

// Every attribute and child the tables name is one the explain mode knows: written as its kind
// reads it, nothing is said of it but that the element was rendered.
TEST_F(LayoutExplainTest, KnowsEveryNameTheParserReads) {
  // Gives a text in the proper form for each value type, so that any remark must come from an
  // unknown name. The first keyword is used, which needs a keyword list that is not empty.
  const auto valueFor = [](const AttributeRule& rule) -> std::string {
    switch (rule.type) {
      case ValueType::kNumber:
        return "5";
      case ValueType::kColor:
        return "RGB(1, 2, 3)";
      case ValueType::kChoice:
      case ValueType::kWeight:
        return Utf16ToUtf8(rule.keywords.front().word);
      case ValueType::kText:
      case ValueType::kCalendar:
        return "name";
    }
    return {};
  };
  // Writes a whole table as one run of attributes, each with a blank before it.
  const auto attributesOf = [&](std::span<const AttributeRule> rules) {
    std::string text;
    for (const AttributeRule& rule : rules) {
      text.append(" ").append(Utf16ToUtf8(rule.name)).append("=\"");
      text.append(valueFor(rule)).append("\"");
    }
    return text;
  };
  for (const ElementKindRule& kind : ElementKinds()) {
    const std::string name = Utf16ToUtf8(kind.name);
    std::string layout = "<wendalore><";
    // Shared and own attributes go into the same tag, so a name found in both tables would make
    // the document ill-formed and fail this test.
    layout.append(name).append(attributesOf(SharedAttributes()));
    layout.append(attributesOf(kind.attributes)).append(">");
    // All children of the kind stand in one element, each with its full set of attributes.
    for (const ChildRule& child : kind.children) {
      layout.append("<").append(Utf16ToUtf8(child.name));
      layout.append(attributesOf(child.attributes)).append("/>");
    }
    layout.append("</").append(name).append("></wendalore>");
    Run(layout);
    EXPECT_EQ(explain_.lines,
              (std::vector<std::string>{Layout(), "line 1: <" + name + ">: rendered"}))
        << layout;
  }
}

// The Clock is in neither count: a skipped element is no picture, so three of the four elements
// are counted.
TEST_F(LayoutExplainTest, CountsThePicturesWrittenAndNotWritten) {
  const std::string layout =
      "<wendalore><Date file=\"a\"/><Clock/><Calendar file=\"b\"/><Date file=\"c\"/></wendalore>";
  PictureCount count = Run(layout);
  EXPECT_EQ(count.written, 3);
  EXPECT_EQ(count.notWritten, 0);
  render_.writes = false;
  // Names the Calendar by its file. Its failure for want of memory does not end the run, since the
  // Date after it is still counted, giving 3 not written.
  render_.outOfMemoryOn.emplace(u"b");
  count = Run(layout);
  EXPECT_EQ(count.written, 0);
  EXPECT_EQ(count.notWritten, 3);
  EXPECT_TRUE(
      explain_.Heard("line 1: <Calendar>: not written: the memory to make it could not be had"))
      << explain_.All();
}

// The misspelt Calender would draw a remark in the other tests. With a silent sink it is still
// skipped and the Date still rendered, so the result does not depend on anyone listening.
TEST_F(LayoutExplainTest, SaysNothingToASilentSink) {
  SilentExplain silent;
  const std::string path = folder_.Write("layout.xml", "<wendalore><Calender/><Date/></wendalore>");
  // Called directly and not through Run, so that the silent sink can be passed in place of the
  // recording one.
  const PictureCount count =
      ProcessLayoutFile(Utf8ToUtf16(path), u"/nonexistent/", *xml_, clock_, render_, silent);
  EXPECT_EQ(count.written, 1);
  EXPECT_EQ(render_.specs.size(), 1u);
}

}  // namespace
}  // namespace wendalore
