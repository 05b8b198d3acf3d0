/*
 * Checks LineFile, the line reader and writer, against files in a scratch folder. ReadAll writes
 * bytes, opens them and reads to the end, gathering for each line its text and whether it was cut.
 * Two limits matter: the 256-byte buffer, past which a long line goes on as a further line, and
 * the caller's destination, past which the rest is dropped. The later tests cover zero bytes,
 * UTF-16 lines, writing, the open modes and calls on a file that is not open.
 */
#include "settings/line_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_test_support.h"
#include "support/fake_files.h"
#include "support/scratch_folder.h"

namespace wendalore {
namespace {

using settings_test::Visible;
using testing::FakeFileSystem;
using testing::ScratchFolder;

struct ReadResult {
  std::vector<std::string> lines;
  // Entry i belongs to entry i of lines.
  std::vector<bool> cut;
  bool byteOrderMark = false;
  // Tells a fault of the file system from the ordinary end, since ReadLine returns E_FAIL for
  // both.
  bool readFailed = false;
};

class SettingsLineFileTest : public ::testing::Test {
 protected:
  // Writes `bytes` to a file and reads every line of it with a destination of `size` bytes.
  ReadResult ReadAll(const std::string& bytes, int size = LineFileBufferSize) {
    return ReadAll(bytes, size, *files);
  }
  ReadResult ReadAll(const std::string& bytes, int size, FileSystem& files) {
    // Each call replaces lines.txt, so a test can read the same bytes in several ways.
    folder.Write("lines.txt", bytes);
    ReadResult result;
    LineFile file(files);
    EXPECT_EQ(file.Open(folder.WidePath("lines.txt").c_str(), ModeRead), S_OK);
    // Eight bytes more than ReadLine is told of, all set to a marker, show a write past the size.
    std::vector<char> dst(static_cast<std::size_t>(size) + 8, '#');
    // The guard stops a reader that never reports the end.
    for (int guard = 0; guard < 1000 && file.ReadLine(dst.data(), size) == S_OK; ++guard) {
      result.lines.emplace_back(dst.data());
      result.cut.push_back(file.LineWasCut());
      for (std::size_t i = static_cast<std::size_t>(size); i < dst.size(); ++i) {
        EXPECT_EQ(dst[i], '#') << "written past the destination";
      }
    }
    EXPECT_EQ(file.ReadLine(dst.data(), size), E_FAIL) << "the end stays the end";
    // These two flags speak of the file as a whole and are read last; LineWasCut speaks of the
    // latest line and has to be asked after each read.
    result.byteOrderMark = file.ByteOrderMarkSkipped();
    result.readFailed = file.ReadFailed();
    return result;
  }

  ScratchFolder folder;
  const std::unique_ptr<FileSystem> files = CreatePosixFileSystem();
};

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST_F(SettingsLineFileTest, EndsEachLineAtTheLineEndItFinds) {
  const std::string a255 = Repeat('a', 255);
  // CR LF, LF and CR each end a line, but LF then CR are two ends. An end at the close of the file
  // starts no further empty line. With 255 letters the CR is byte 256, so the LF comes only with
  // the next refill and must still count as part of the same end; 4 + 251 + 1 bytes fill the
  // buffer the same way. In the refill case the second line starts at offset 202, so just 54 of
  // its bytes are in the first buffer.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF lines", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"LF lines keep their first byte", "ab\ncd\n", {"ab", "cd"}},
      {"CR lines keep their first byte", "ab\rcd\r", {"ab", "cd"}},
      {"mixed line ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"last line without a line end", "ab\r\nlast", {"ab", "last"}},
      {"empty CR LF line", "a\r\n\r\nb", {"a", "", "b"}},
      {"empty LF line", "a\n\nb", {"a", "", "b"}},
      {"two lone CRs", "a\r\rb", {"a", "", "b"}},
      {"LF then CR are two line ends", "a\n\rb", {"a", "", "b"}},
      {"single line-end byte at the end", "a\r", {"a"}},
      {"empty file", "", {}},
      {"only a line end", "\r\n", {""}},
      {"255 bytes, CR LF across the buffer end", a255 + "\r\nnext\r\n", {a255, "next"}},
      {"255 bytes, lone CR at the buffer end", a255 + "\rnext", {a255, "next"}},
      {"255 bytes, CR LF at the very end", a255 + "\r\n", {a255}},
      {"CR at the buffer end behind another line",
       "ab\r\n" + Repeat('c', 251) + "\r\nd",
       {"ab", Repeat('c', 251), "d"}},
      {"line end found after a refill",
       Repeat('x', 200) + "\r\n" + Repeat('y', 200) + "\r\nz",
       {Repeat('x', 200), Repeat('y', 200), "z"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAll(c.bytes).lines, c.lines) << c.name << ": " << Visible(c.bytes);
  }
}

TEST_F(SettingsLineFileTest, SplitsLongLinesAndCutsAtCharacterBoundaries) {
  const std::string tail = Repeat('t', 44);
  const std::string e = "\xC3\xA9";  // two bytes
  // A line over 255 bytes is split, and a character is lost at the split: of 300 bytes 255 come
  // first, the next is dropped and 44 follow as their own line. With 254 letters and a two-byte
  // character, that character is what goes. A small destination behaves otherwise: size 4 takes
  // abc and the terminator, def is dropped, and the next read starts at xy. With size 5, four
  // bytes hold one three-byte character but not two.
  const struct {
    const char* name;
    std::string bytes;
    int size;
    std::vector<std::string> lines;
    std::vector<bool> cut;
  } cases[] = {
      {"300-byte line: 255 delivered, 256th dropped, the rest its own line",
       Repeat('a', 255) + "B" + tail + "\r\nz",
       256,
       {Repeat('a', 255), tail, "z"},
       {true, false, false}},
      {"256 bytes without a line end at the end",
       Repeat('a', 256),
       256,
       {Repeat('a', 255)},
       {true}},
      {"a split never ends inside a character",
       Repeat('a', 254) + e + "rest\r\n",
       256,
       {Repeat('a', 254), "rest"},
       {true, false}},
      {"small destination cuts the line and drops its rest",
       "abcdef\r\nxy\r\n",
       4,
       {"abc", "xy"},
       {true, false}},
      {"small destination keeps whole characters",
       "\xE3\x82\xB4\xE3\x82\xB4\r\nz",
       5,
       {"\xE3\x82\xB4", "z"},
       {true, false}},
      {"a line that just fits", "abc\r\n", 4, {"abc"}, {false}},
  };
  for (const auto& c : cases) {
    const ReadResult result = ReadAll(c.bytes, c.size);
    EXPECT_EQ(result.lines, c.lines) << c.name;
    EXPECT_EQ(result.cut, c.cut) << c.name;
  }
}

TEST_F(SettingsLineFileTest, SkipsAByteOrderMarkOnlyAtTheStart) {
  // The mark is taken only when all three bytes stand at the start; two of them, or a mark on a
  // later line, are plain text. It does not count towards the 255 bytes: in the last case 255
  // letters behind it come whole. A file of the mark alone has no lines.
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
    bool skipped;
  } cases[] = {
      {"\xEF\xBB\xBF[Text]\r\nColor=x\r\n", {"[Text]", "Color=x"}, true},
      {"\xEF\xBB\xBF", {}, true},
      {"a\r\n\xEF\xBB\xBF"
       "b\r\n",
       {"a",
        "\xEF\xBB\xBF"
        "b"},
       false},
      {"\xEF\xBB", {"\xEF\xBB"}, false},
      {"\xEF\xBB\xBF" + Repeat('a', 255) + "\r\nz", {Repeat('a', 255), "z"}, true},
  };
  for (const auto& c : cases) {
    const ReadResult result = ReadAll(c.bytes);
    EXPECT_EQ(result.lines, c.lines) << Visible(c.bytes);
    EXPECT_EQ(result.byteOrderMark, c.skipped) << Visible(c.bytes);
  }
}

TEST_F(SettingsLineFileTest, ShortReadsDoNotSplitLines) {
  FakeFileSystem files;
  // One byte at a time splits each CR LF over two reads, and after a lone CR the next byte is not
  // there yet.
  files.readChunk = 1;
  const std::string bytes = "[Text]\r\nColor=RGB(1, 2, 3)\nSun=Su\r" + Repeat('q', 255) + "\r\nz";
  EXPECT_EQ(ReadAll(bytes, 256, files).lines, ReadAll(bytes).lines);
  // The five lines end in CR LF, LF, CR, CR LF and nothing.
  EXPECT_EQ(ReadAll(bytes, 256, files).lines.size(), 5u);
}

TEST_F(SettingsLineFileTest, AFailingReadEndsTheDataAfterTheBufferedLines) {
  FakeFileSystem files;
  // The four lines take 102 bytes each, 408 in all, so the fault falls in the third, which starts
  // at 204. The checks leave open whether its first part is delivered.
  files.failReadsAfter = 300;
  const std::string bytes = Repeat('a', 100) + "\r\n" + Repeat('b', 100) + "\r\n" +
                            Repeat('c', 100) + "\r\n" + Repeat('d', 100) + "\r\n";
  const ReadResult failed = ReadAll(bytes, 256, files);
  EXPECT_TRUE(failed.readFailed);
  ASSERT_GE(failed.lines.size(), 2u);
  EXPECT_EQ(failed.lines[0], Repeat('a', 100));
  EXPECT_EQ(failed.lines[1], Repeat('b', 100));
  EXPECT_LT(failed.lines.size(), 4u);
  // The same bytes read without the fault must leave the flag clear.
  EXPECT_FALSE(ReadAll(bytes).readFailed);
}

TEST_F(SettingsLineFileTest, ReportsAZeroByteInsideALine) {
  // The length has to be given, or the text would end at its zero byte. The 8 bytes stop at the
  // last CR, so cd ends in a lone CR.
  folder.Write("zero.txt", std::string("a\0b\r\ncd\r\n", 8));
  LineFile file(*files);
  ASSERT_EQ(file.Open(folder.WidePath("zero.txt").c_str(), ModeRead), S_OK);
  char line[LineFileBufferSize];
  ASSERT_EQ(file.ReadLine(line, sizeof line), S_OK);
  EXPECT_STREQ(line, "a");
  EXPECT_TRUE(file.LineHadZeroByte());
  ASSERT_EQ(file.ReadLine(line, sizeof line), S_OK);
  EXPECT_STREQ(line, "cd");
  // The flag belongs to the line just read and does not carry over to the next.
  EXPECT_FALSE(file.LineHadZeroByte());
}

TEST_F(SettingsLineFileTest, ReadsWideLinesWithinTheDestination) {
  folder.Write("wide.txt", "\xE6\x97\xA5\xE6\x9C\xAC\r\nab\xF0\x9F\x98\x80\r\nxyz\r\n");
  LineFile file(*files);
  ASSERT_EQ(file.Open(folder.WidePath("wide.txt").c_str(), ModeRead), S_OK);
  char16_t dst[8];
  ASSERT_EQ(file.ReadLineW(dst, 8), S_OK);
  EXPECT_EQ(std::u16string(dst), u"\u65E5\u672C");
  // The size counts UTF-16 units with the terminator: 4 leaves 3, and ab plus a pair needs 4. The
  // dropped pair does not come back, so the next read gives xyz.
  ASSERT_EQ(file.ReadLineW(dst, 4), S_OK);
  EXPECT_EQ(std::u16string(dst), u"ab") << "a surrogate pair is never split";
  EXPECT_TRUE(file.LineWasCut());
  ASSERT_EQ(file.ReadLineW(dst, 8), S_OK);
  EXPECT_EQ(std::u16string(dst), u"xyz");
  EXPECT_EQ(file.ReadLineW(dst, 8), E_FAIL);
}

TEST_F(SettingsLineFileTest, WritesEachLineWithCrLf) {
  const std::string path = folder.Write("out.txt", "old content that is longer\r\n");
  {
    // Leaving the block closes the file, so that the read below sees all the bytes.
    LineFile file(*files);
    ASSERT_EQ(file.Open(folder.WidePath("out.txt").c_str(), ModeCreate), S_OK);
    // A null text writes an empty line, just as an empty one does.
    EXPECT_EQ(file.WriteLine(nullptr), S_OK);
    EXPECT_EQ(file.WriteLine(""), S_OK);
    EXPECT_EQ(file.WriteLine("Sun=Su"), S_OK);
    EXPECT_EQ(file.WriteLineW(u"\u65E5=\U0001F600"), S_OK);
    EXPECT_EQ(file.WriteLineW(nullptr), S_OK);
  }
  // Nothing of the old, longer content remains: ModeCreate empties the file first.
  EXPECT_EQ(ScratchFolder::Read(path), "\r\n\r\nSun=Su\r\n\xE6\x97\xA5=\xF0\x9F\x98\x80\r\n\r\n");
}

TEST_F(SettingsLineFileTest, WideWritesAreCutToTheBufferAtACharacterBoundary) {
  const std::string path = folder / "long.txt";
  {
    LineFile file(*files);
    ASSERT_EQ(file.Open(folder.WidePath("long.txt").c_str(), ModeCreate), S_OK);
    // 85 three-byte characters and one more: 258 bytes, cut to 255.
    EXPECT_EQ(file.WriteLineW(std::u16string(86, u'\u65E5').c_str()), S_OK);
  }
  // CR LF is added after the cut, so the file holds 255 + 2 = 257 bytes.
  std::string expected;
  for (int i = 0; i < 85; ++i) expected += "\xE6\x97\xA5";
  EXPECT_EQ(ScratchFolder::Read(path), expected + "\r\n");
}

TEST_F(SettingsLineFileTest, OpenAlwaysOverwritesFromTheStartAndKeepsTheRest) {
  const std::string path = folder.Write("keep.txt", "0123456789");
  {
    LineFile file(*files);
    ASSERT_EQ(file.Open(folder.WidePath("keep.txt").c_str(), ModeOpenAlways), S_OK);
    // With its CR LF this is 4 bytes and covers 0123; 456789 stays because the mode does not
    // shorten the file.
    EXPECT_EQ(file.WriteLine("ab"), S_OK);
  }
  EXPECT_EQ(ScratchFolder::Read(path), "ab\r\n456789");
  {
    LineFile file(*files);
    // A missing file is created in this mode.
    ASSERT_EQ(file.Open(folder.WidePath("new.txt").c_str(), ModeOpenAlways), S_OK);
    EXPECT_EQ(file.WriteLine("x"), S_OK);
  }
  EXPECT_EQ(ScratchFolder::Read(folder / "new.txt"), "x\r\n");
}

TEST_F(SettingsLineFileTest, RefusesWhatIsNotOpen) {
  // Both strings need names of their own: the table keeps bare pointers into them.
  const std::u16string missing = folder.WidePath("missing.txt");
  const std::u16string directory = folder.WidePath("");
  const struct {
    const char* name;
    const char16_t* path;
    int mode;
  } cases[] = {
      {"null path", nullptr, ModeRead},
      {"empty path", u"", ModeRead},
      {"missing file", missing.c_str(), ModeRead},
      {"folder", directory.c_str(), ModeRead},
      {"unknown mode", missing.c_str(), 7},
  };
  for (const auto& c : cases) {
    LineFile file(*files);
    EXPECT_EQ(file.Open(c.path, c.mode), E_FAIL) << c.name;
    char line[8] = "x";
    // A refused Open leaves the object closed: reads and writes fail, yet Close succeeds, even
    // twice.
    EXPECT_EQ(file.ReadLine(line, sizeof line), E_FAIL) << c.name;
    EXPECT_EQ(file.WriteLine("x"), E_FAIL) << c.name;
    EXPECT_EQ(file.WriteLineW(u"x"), E_FAIL) << c.name;
    EXPECT_EQ(file.Close(), S_OK) << c.name;
    EXPECT_EQ(file.Close(), S_OK) << c.name;
  }
  // Neither reading nor an unknown mode may create the file.
  EXPECT_FALSE(std::filesystem::exists(folder / "missing.txt"));
}

TEST_F(SettingsLineFileTest, ClosedFileReadsAndWritesNothing) {
  folder.Write("a.txt", "line\r\n");
  LineFile file(*files);
  ASSERT_EQ(file.Open(folder.WidePath("a.txt").c_str(), ModeRead), S_OK);
  char line[16];
  // The file is open here, so it is the null destination, and then the size of 0 with no room for
  // a terminator, that are refused.
  EXPECT_EQ(file.ReadLine(nullptr, 16), E_FAIL);
  EXPECT_EQ(file.ReadLine(line, 0), E_FAIL);
  EXPECT_EQ(file.Close(), S_OK);
  EXPECT_EQ(file.ReadLine(line, sizeof line), E_FAIL);
  EXPECT_EQ(file.Close(), S_OK);
}

}  // namespace
}  // namespace wendalore
