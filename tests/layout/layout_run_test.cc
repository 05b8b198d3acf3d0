/*
 * Puts good and bad layout documents through the layout run and checks which elements reach the
 * render step. A test writes its text to a scratch file, or holds it in memory, runs
 * ProcessLayoutFile over it and reads back what the recording render kept. A refused document
 * shows as an empty list of specs, since the returned count goes unread. Specs pile up from run to
 * run within a test, so the loops over cases clear them first, and other tests count on from the
 * last total.
 */
#include "layout/layout_run.h"

#include <gtest/gtest.h>

#include "layout/layout_run_fixture.h"
#include "platform/text.h"
#include "support/fake_services.h"
#include "support/memory_files.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using testing::LayoutRunTest;
using testing::ScratchFolder;

TEST_F(LayoutRunTest, WalksRecognisedElementsInDocumentOrder) {
  // Element names match in any case, as calendarheader and DATE show. Clock is passed over, and so
  // are the comment, the processing instruction, the CDATA text and the Date inside Other, which
  // is not a direct child of the root.
  Run(R"(<?xml version="1.0"?>
<wendalore>
  <!-- header first -->
  <calendarheader file="h.png"/>
  <?Date not an element?>
  <Clock file="c.png"/>
  text between
  <![CDATA[<Date file="cdata.png"/>]]>
  <DATE file="d.png"/>
  <Calendar file="c1.png"><Font size="9"/></Calendar>
  <Calendar file="c2.png"/>
  <Other><Date file="nested.png"/></Other>
</wendalore>)");
  EXPECT_EQ(Kinds(), (std::vector<ElementKind>{ElementKind::kCalendarHeader, ElementKind::kDate,
                                               ElementKind::kCalendar, ElementKind::kCalendar}));
  ASSERT_EQ(render_.specs.size(), 4u);
  EXPECT_EQ(render_.specs[2].file, u"c1.png");
  EXPECT_EQ(render_.specs[3].file, u"c2.png");
  // The local time is read afresh just before each element.
  EXPECT_EQ(clock_.readings, 4);
  // The clock starts at 10:00:00 and steps with each reading, so the fourth element gets second 3.
  // Nodes that are passed over take no reading, or the count above would exceed 4.
  EXPECT_EQ(render_.times[0].wSecond, 0);
  EXPECT_EQ(render_.times[3].wSecond, 3);
}

TEST_F(LayoutRunTest, RendersNothingForBadDocuments) {
  // Several cases hold a well-formed Date ahead of the fault, as the unclosed root does, so an
  // empty list also shows that nothing is rendered before the whole document has parsed.
  const char* cases[] = {
      "",
      "<wendalore><Date file=\"a.png\"/>",                      // not closed
      "<wendalore><Date file=\"a.png\"></wendalore>",           // mismatched
      "<Wendalore><Date file=\"a.png\"/></Wendalore>",          // root name is exact
      "<wendalore/>",                                           // no child nodes
      "<wendalore><Clock/><other/></wendalore>",                // only other names
      "<wendalore><Date file=\"a.png\"/></wendalore><extra/>",  // two roots
      "\xFF\xFE<\x00w\x00",                                     // broken UTF-16
      "<wendalore><Date file=\"\xC3\x28\"/></wendalore>",       // invalid UTF-8
  };
  for (const char* text : cases) {
    render_.specs.clear();
    Run(text);
    EXPECT_TRUE(render_.specs.empty()) << text;
  }
}

TEST_F(LayoutRunTest, RefusesDocumentsThatNameAnOutsideResource) {
  // This file exists beside the layout and no case refers to the entity that names it, so the
  // declaration alone must bring the refusal, not a failed read.
  folder_.Write("secret.xml", "<Date file=\"leak.png\"/>");
  const struct {
    const char* type;
    bool refused;
  } cases[] = {
      {"<!DOCTYPE wendalore SYSTEM \"file:///etc/passwd\">", true},
      {"<!DOCTYPE wendalore PUBLIC \"-//W//DTD L//EN\" \"missing.dtd\">", true},
      {"<!DOCTYPE wendalore [<!ENTITY ext SYSTEM \"secret.xml\">]>", true},
      {"<!DOCTYPE wendalore [<!ENTITY % ext SYSTEM \"secret.xml\">]>", true},
      {"<!DOCTYPE wendalore SYSTEM \"missing.dtd\" [<!ENTITY ext SYSTEM \"secret.xml\">]>", true},
      {"<!DOCTYPE wendalore [<!ENTITY own \"x\"><!-- internal only -->]>", false},
      {"<!DOCTYPE wendalore>", false},
  };
  for (const auto& c : cases) {
    render_.specs.clear();
    Run(std::string("<?xml version=\"1.0\"?>\n") + c.type +
        "\n<wendalore><Date file=\"own.png\"/></wendalore>");
    EXPECT_EQ(render_.specs.empty(), c.refused) << c.type;
  }
}

TEST_F(LayoutRunTest, RefusesDocumentsOutOfProportionToALayout) {
  // The names differ because a repeated attribute would make the document ill-formed. The file
  // attribute counts too, so 999 of these make the 1,000 that still pass.
  const auto attributes = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"1\"";
    return text;
  };
  // The markup around the padded comment takes 50 bytes, so padding of 1,048,576 - 60 gives a
  // document of 1,048,566 bytes, 10 under the limit, and the last case is 50 over it.
  const struct {
    std::string text;
    bool refused;
    const char* why;
  } cases[] = {
      {"<wendalore><Date file=\"d.png\"" + attributes(999) + "/></wendalore>", false,
       "1,000 attributes"},
      {"<wendalore><Date file=\"d.png\"" + attributes(1000) + "/></wendalore>", true,
       "1,001 attributes"},
      {"<wendalore><Date file=\"d.png\"/><!--" + std::string((1 << 20) - 60, ' ') +
           "--></wendalore>",
       false, "just under 1 MiB"},
      {"<wendalore><Date file=\"d.png\"/><!--" + std::string(1 << 20, ' ') + "--></wendalore>",
       true, "over 1 MiB"},
  };
  for (const auto& c : cases) {
    render_.specs.clear();
    Run(c.text);
    EXPECT_EQ(render_.specs.empty(), c.refused) << c.why;
  }
}

// A document type that declares `e`, an entity of 10^6 characters made of nested references,
// after `padding` bytes of comment.
std::string NestedEntityDocumentType(std::size_t padding) {
  std::string type = "<?xml version=\"1.0\"?>\n<!DOCTYPE wendalore [\n<!ENTITY a \"" +
                     std::string(100, 'd') + "\">\n";
  const char names[] = "abcde";
  // Each entity refers ten times to the one before it: from the 100 characters of a, b expands to
  // 1,000, c to 10,000, d to 100,000 and e to 1,000,000.
  for (int i = 1; i < 5; ++i) {
    type += std::string("<!ENTITY ") + names[i] + " \"";
    for (int k = 0; k < 10; ++k) type += std::string("&") + names[i - 1] + ";";
    type += "\">\n";
  }
  return type + "<!--" + std::string(padding, ' ') + "-->\n]>\n";
}

TEST_F(LayoutRunTest, RefusesDocumentsWhoseAttributesExpandOutOfProportion) {
  // The padding lets libxml2 accept the entity; its references in attributes are expanded at
  // every lookup, so 200 of them would make 200 million characters of a 230 KB document.
  const std::string type = NestedEntityDocumentType(200000);
  std::string manyReferences = type + "<wendalore>";
  for (int i = 0; i < 200; ++i) manyReferences += "<Date format=\"&e;\"/>";
  Run(manyReferences + "</wendalore>");
  EXPECT_TRUE(render_.specs.empty()) << "many references to a large entity";

  // Entities in proportion to the document are expanded as ever.
  Run(type + "<wendalore><Date format=\"&e;\"/><Date format=\"&b;&c;\"/></wendalore>");
  ASSERT_EQ(render_.specs.size(), 2u);
  EXPECT_EQ(render_.specs[0].date().format->size(), 1000000u);
  // The two references add up: 1,000 characters from b and 10,000 from c.
  EXPECT_EQ(render_.specs[1].date().format->size(), 11000u);
}

TEST_F(LayoutRunTest, HonoursEncodingDeclarations) {
  // "Japanese month": 月 is 0x8C 0x8E in Shift_JIS, which iconv converts, and in IBM's variant
  // of it, which only ICU's tables know.
  const struct {
    const char* encoding;
    const char* month;
  } cases[] = {{"Shift_JIS", "\x8C\x8E"}, {"ibm-943_P15A-2003", "\x8C\x8E"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    render_.specs.clear();
    // The month goes into the file as two raw bytes and must come out as the single unit U+6708
    // after the M.
    Run(std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>" +
        "<wendalore><CalendarHeader format=\"M" + c.month + "\"/></wendalore>");
    ASSERT_EQ(render_.specs.size(), 1u);
    EXPECT_EQ(render_.specs[0].header().format, u"M\u6708");
  }
}

TEST_F(LayoutRunTest, ResolvesRelativePathsAgainstTheBaseDirectory) {
  folder_.Write("sub/a.xml", "<wendalore><Date file=\"x.png\"/></wendalore>");
  const std::string base = folder_.path().string() + "/";
  // Widens byte by byte, which is right only while the scratch path is ASCII.
  const std::u16string base16(base.begin(), base.end());

  // The UTF-16 second argument selects the overload that takes a path; two narrow strings would
  // save the first as layout text instead. Specs are not cleared in this test, so an unchanged
  // count means that nothing was rendered.
  Run("sub/a.xml", base16);
  EXPECT_EQ(render_.specs.size(), 1u) << "relative path below the base directory";

  Run(folder_ / "sub/a.xml", u"/nonexistent/");
  EXPECT_EQ(render_.specs.size(), 2u) << "absolute path used unchanged";

  Run("sub/a.xml", u"/nonexistent/");
  EXPECT_EQ(render_.specs.size(), 2u) << "relative path against another directory";

  // A resolved path of 260 units or more is never cut and used.
  std::string deep = "sub";
  while (base.size() + deep.size() + 6 < 259) deep += "/d";
  folder_.Write(deep + "/a.xml", "<wendalore><Date file=\"x.png\"/></wendalore>");
  Run(deep + "/a.xml", base16);  // 259 or fewer units: opened
  const std::size_t opened = render_.specs.size();
  deep += "/e";
  // The file does exist at this longer path, so only the length can explain why the count stays at
  // 3.
  folder_.Write(deep + "/a.xml", "<wendalore><Date file=\"x.png\"/></wendalore>");
  Run(deep + "/a.xml", base16);
  EXPECT_EQ(opened, 3u);
  EXPECT_EQ(render_.specs.size(), 3u) << "over-long path treated as missing";
}

TEST_F(LayoutRunTest, AttributeTextOfAnySize) {
  // The 1,042,576 letters and 5,000 digits leave 1,000 bytes for the markup, which keeps the
  // document under 1 MiB.
  const std::string huge((1 << 20) - 6000, 'y');
  Run("<wendalore><CalendarHeader format=\"" + huge + "\" width=\"" + std::string(5000, '9') +
      "\"/></wendalore>");
  ASSERT_EQ(render_.specs.size(), 1u);
  EXPECT_EQ(render_.specs[0].header().format->size(), huge.size());
  // A number too large for an int stops at the largest int; it neither wraps nor drops the
  // element.
  EXPECT_EQ(render_.specs[0].width, 2147483647);
}

TEST_F(LayoutRunTest, AnElementThatRunsOutOfMemoryIsSkipped) {
  const std::string path = folder_.Write(
      "layout.xml",
      "<wendalore><Date file=\"a\"/><Date file=\"b\"/><Date file=\"c\"/></wendalore>");
  // The failing element sits between two others, so a shows that earlier work is kept and c that
  // the walk goes on.
  render_.outOfMemoryOn.emplace(u"b");
  ProcessLayoutFile(Utf8ToUtf16(path), u"/nonexistent/", *xml_, clock_, render_, explain_);
  ASSERT_EQ(render_.specs.size(), 2u);
  EXPECT_EQ(render_.specs[0].file, u"a");
  EXPECT_EQ(render_.specs[1].file, u"c");
}

TEST_F(LayoutRunTest, ReadsTheDocumentThroughItsFileSystem) {
  testing::MemoryFileSystem files;
  files.files["/layouts/a.xml"] = "<wendalore><Date file=\"memory.png\"/></wendalore>";
  // The fixture's parser reads the real disk, so this one is built over the memory files. The name
  // and base directory join to the key stored above.
  ProcessLayoutFile(u"a.xml", u"/layouts/", *CreateXmlParser(files), clock_, render_, explain_);
  ASSERT_EQ(render_.specs.size(), 1u);
  EXPECT_EQ(render_.specs[0].file, u"memory.png");
}

}  // namespace
}  // namespace wendalore
