/*
 * Runs text through TTextReader and TTextWriter over in-memory streams, to check both directions
 * between bytes and UTF-16. Two helpers convert a whole text in one call, so that most tests only
 * pair an input with its expected output. The reader hands out one UTF-16 unit per call and a
 * negative value at the end, while the writer buffers, so its bytes are looked at after Flush. An
 * empty encoding name behaves as UTF-8 here.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/TextReader.h"
#include "Core/streams/TextWriter.h"

using namespace Vexilo;
using namespace std::literals;

namespace {

TBytes BytesOf(std::string_view text) { return TBytes(text.begin(), text.end()); }

std::u16string ReadAll(std::string_view bytes, std::string_view encoding, bool detectBom) {
  TMemoryStream stream(BytesOf(bytes));
  TTextReader reader(stream, encoding, detectBom);
  std::u16string text;
  // The end is a negative int32_t, which no UTF-16 unit can equal, so the narrowing to char16_t
  // has to come after the test.
  for (int32_t c = reader.Read(); c >= 0; c = reader.Read()) text.push_back(char16_t(c));
  return text;
}

std::string WriteAll(std::u16string_view text, std::string_view encoding) {
  TMemoryStream stream;
  TTextWriter writer(stream, encoding);
  writer.Write(text);
  // The result is copied from the stream before the writer is destroyed, so text still in its
  // buffer would be missing from it.
  writer.Flush();
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

}  // namespace

TEST(TextReader, DecodesByEncodingAndByteOrderMark) {
  const struct {
    // Rows with zero bytes carry the sv suffix, which counts the whole literal; from a plain
    // literal the view would end at the first zero.
    std::string_view bytes;
    const char* encoding;
    bool detectBom;
    std::u16string text;
  } cases[] = {
      {"\xC3\xB5un", "", false, u"õun"},
      {"\xEF\xBB\xBF\xC3\xB5un", "", false, u"õun"},            // the encoding's own mark is skipped
      {"\xEF\xBB\xBF\xC3\xB5un", "windows-1252", false, u"ï»¿Ãµun"},  // another encoding reads it as text
      {"\xEF\xBB\xBF\xC3\xB5un", "windows-1252", true, u"õun"},   // unless the mark may choose
      {"\xFF\xFE" "a\0\xAC\x20"sv, "", true, u"a€"},
      {"\xFE\xFF\0a\x20\xAC"sv, "", true, u"a€"},
      {"\x80\xF5", "windows-1252", false, u"€õ"},
      {"a\xFF" "b", "", false, u"a\uFFFD" "b"},  // a byte that is no UTF-8 is a replacement character
      {"", "", true, u""},
      {"ab", "", true, u"ab"},  // shorter than any mark
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.bytes, c.encoding, c.detectBom), c.text) << c.bytes;
}

TEST(TextReader, LinesEndAtLineFeedCarriageReturnOrBoth) {
  TMemoryStream stream(BytesOf("a\r\nb\rc\n\nlast"));
  TTextReader reader(stream, "", false);
  std::vector<std::u16string> lines;
  // "\r\n" ends one line, not two, "\n\n" leaves an empty line between, and "last" is delivered
  // although nothing ends it.
  for (std::u16string line; reader.ReadLine(line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"a", u"b", u"c", u"", u"last"}));
}

TEST(TextReader, ATextLongerThanOneChunkDecodesWhole) {
  // Multi-byte characters straddle the reader's chunk boundaries.
  std::string bytes;
  std::u16string expected;
  for (int i = 0; i < 50000; ++i) {
    bytes += "\xE2\x82\xAC" "x";
    expected += u"€x";
  }
  EXPECT_EQ(ReadAll(bytes, "UTF-8", false), expected);
}

TEST(TextReaderWriter, AnUnknownEncodingIsAnEncodingError) {
  TMemoryStream stream;
  EXPECT_THROW(TTextReader(stream, "no-such-encoding", false), EEncodingError);
  EXPECT_THROW(TTextWriter(stream, "no-such-encoding"), EEncodingError);
}

TEST(TextWriter, UnicodeEncodingsStartWithTheirMark) {
  EXPECT_EQ(WriteAll(u"õ€", ""), "\xEF\xBB\xBF\xC3\xB5\xE2\x82\xAC");
  // The length 4 keeps the zero high byte of the "a", at which a plain literal would end.
  EXPECT_EQ(WriteAll(u"a", "UTF-16LE"), std::string("\xFF\xFE" "a\0", 4));
  EXPECT_EQ(WriteAll(u"õ€", "windows-1252"), "\xF5\x80");
  // The mark is written even when there is no text at all.
  EXPECT_EQ(WriteAll(u"", ""), "\xEF\xBB\xBF");
}

TEST(TextWriter, ASurrogatePairIsNotSplitBetweenBufferFlushes) {
  // Long enough to flush while writing; the pair lands across the flush boundary.
  std::u16string text(32 * 1024 - 1, u'a');
  // The 32767 units before it put the halves of the pair at indexes 32767 and 32768, on either
  // side of 32 * 1024.
  text += u"😀";
  TMemoryStream stream;
  {
    TTextWriter writer(stream, "");
    writer.Write(text);
    writer.Write(u"z");
    writer.Flush();
  }
  TMemoryStream back(stream.Bytes());
  TTextReader reader(back, "", true);
  std::u16string read;
  for (int32_t c = reader.Read(); c >= 0; c = reader.Read()) read.push_back(char16_t(c));
  EXPECT_EQ(read, text + u"z");
}
