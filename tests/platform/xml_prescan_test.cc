/*
 * Checks that MostAttributesOfAnElement gives the attribute count of the start tag that has the
 * most, in plain text and in UTF-16 of either byte order.
 */
#include "platform/xml_prescan.h"

#include <gtest/gtest.h>

#include <string>

namespace wendalore {
namespace {

// The same text in UTF-16, little- or big-endian, with or without a byte-order mark.
std::string Utf16(const std::string& ascii, bool little, bool mark) {
  // Each ASCII character becomes two bytes: '<' is 3C 00 in little-endian and 00 3C in big-endian.
  // Characters beyond ASCII have to be added by the caller as raw bytes.
  std::string out;
  if (mark) out += little ? "\xFF\xFE" : "\xFE\xFF";
  for (const char c : ascii) {
    out += little ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return out;
}

TEST(XmlPrescan, CountsTheAttributesOfTheLargestStartTag) {
  // Counting '=' would not do: the row with "p='q'" has five of them and two attributes. In the
  // DOCTYPE row the '[' inside the comment must not open another level, or the tag after it would
  // be missed.
  const struct {
    std::string text;
    std::size_t expected;
  } cases[] = {
      {"", 0},
      {"<wendalore/>", 0},
      {"<wendalore><Date a='1' b=\"2\" c = '3'/></wendalore>", 3},
      {"<a x='1'><b x='1' y='2'>t=e=x=t</b><c/></a>", 2},
      {"<a v='x=y=z' w=\"p='q'\"/>", 2},
      {"<?xml version='1.0' encoding='UTF-8'?><a/>", 0},
      {"<!-- <b a='1' b='2'/> --><a/>", 0},
      {"<a><![CDATA[<b a='1' b='2'/>]]></a>", 0},
      {"<?pi a='1' b='2' c='3'?><a/>", 0},
      {"<!DOCTYPE a [<!ENTITY e 'x=y'><!ATTLIST a b CDATA '1'><!-- [ -->]><a b='&e;'/>", 1},
      {"<a\nx\n=\n'1'\ty='2'>", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MostAttributesOfAnElement(c.text), c.expected) << c.text;
  }
}

TEST(XmlPrescan, ReadsUtf16Documents) {
  const std::string text = "<wendalore><Date a='1' b='2' c='3'/></wendalore>";
  for (const bool little : {true, false}) {
    for (const bool mark : {true, false}) {
      EXPECT_EQ(MostAttributesOfAnElement(Utf16(text, little, mark)), 3u)
          << (little ? "LE" : "BE") << (mark ? " with mark" : "");
    }
  }
  // U+303C, whose low byte is '<', starts no tag.
  const std::string text16 = Utf16("<a x='1'>", true, true) + std::string("\x3C\x30", 2) +
                             Utf16(" b=c=d='1'</a>", true, false);
  EXPECT_EQ(MostAttributesOfAnElement(text16), 1u);
}

}  // namespace
}  // namespace wendalore
