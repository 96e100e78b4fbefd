#include <gtest/gtest.h>
#include <sched.h>
#include <zlib.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "Core/base/Utf.h"
#include "XlsAdapter/openxml/BlockDeflater.h"
#include "XlsAdapter/openxml/CompressStream.h"
#include "XlsAdapter/openxml/ZippyReader.h"
#include "XlsAdapter/openxml/ZippyWriter.h"
#include "XlsAdapter/openxml/XmlTestUtil.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

std::string RawDeflate(const std::string& data, int level = 9) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The data deflated whole, in one piece, by the zip writer's deflater at the level.
std::string OneDeflate(const std::string& data, TDeflateLevel level) {
  std::vector<uint8_t> out;
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  const size_t used = TBlockDeflater::Create(level)->Deflate({}, bytes, true, out);
  return std::string(reinterpret_cast<const char*>(out.data()), used);
}

uint32_t Crc(const std::string& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// An entry of a hand-made archive; the sizes and CRC follow the data unless set.
struct TRawEntry {
  std::string name;
  std::string data;
  uint16_t method = 8;
  uint16_t flags = 0;
  uint16_t date = 0x21;
  int64_t crc = -1;
  int64_t uncompressed = -1;
  int64_t compressed = -1;
};

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string BuildZip(const std::vector<TRawEntry>& entries, const std::string& comment = "",
                     int commentLengthDelta = 0) {
  std::string zip, central;
  for (const TRawEntry& e : entries) {
    const std::string stored = e.method == 8 ? RawDeflate(e.data) : e.data;
    const uint32_t crc = e.crc >= 0 ? uint32_t(e.crc) : Crc(e.data);
    const uint32_t compressed = e.compressed >= 0 ? uint32_t(e.compressed) : uint32_t(stored.size());
    const uint32_t uncompressed = e.uncompressed >= 0 ? uint32_t(e.uncompressed) : uint32_t(e.data.size());
    const uint32_t offset = uint32_t(zip.size());
    auto fields = [&](std::string& out) {
      Put16(out, 20);
      Put16(out, e.flags);
      Put16(out, e.method);
      Put16(out, 0);
      Put16(out, e.date);
      Put32(out, crc);
      Put32(out, compressed);
      Put32(out, uncompressed);
      Put16(out, uint32_t(e.name.size()));
      Put16(out, 0);
    };
    Put32(zip, 0x04034B50);
    fields(zip);
    zip += e.name + stored;
    Put32(central, 0x02014B50);
    Put16(central, 20);
    fields(central);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, offset);
    central += e.name;
  }
  const uint32_t directoryOffset = uint32_t(zip.size());
  zip += central;
  Put32(zip, 0x06054B50);
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, uint32_t(entries.size()));
  Put16(zip, uint32_t(entries.size()));
  Put32(zip, uint32_t(central.size()));
  Put32(zip, directoryOffset);
  Put16(zip, uint32_t(int(comment.size()) + commentLengthDelta));
  return zip + comment;
}

std::string ReadInPieces(TStream& stream, int64_t piece = 65536) {
  std::string out;
  std::string buffer(static_cast<size_t>(piece), '\0');
  for (;;) {
    const int64_t n = stream.Read(buffer.data(), piece);
    if (n == 0) break;
    out.append(buffer.data(), static_cast<size_t>(n));
  }
  return out;
}

std::string EntryText(TZippyReader& zip, std::u16string_view name) {
  auto stream = zip.OpenEntry(name);
  return ReadInPieces(*stream);
}

// Text of the given size that deflates about as sheet parts do.
std::string SheetLikeText(size_t size) {
  std::string s;
  s.reserve(size + 64);
  for (uint32_t x = 5; s.size() < size;) {
    x = x * 1103515245u + 12345u;
    s += "<c r=\"C" + std::to_string(x >> 16) + "\"><v>" + std::to_string(x % 977) + "</v></c>";
  }
  s.resize(size);
  return s;
}

std::u16string ZipMessageOf(const std::string& bytes, std::u16string_view name = u"") {
  return MessageOf([&] {
    auto stream = StreamOf(bytes);
    TZippyReader zip;
    zip.Open(*stream);
    if (!name.empty()) EntryText(zip, name);
  });
}

}  // namespace

TEST(ZipWriter, WritesArchivesThatIndependentReadersAccept) {
  const std::string sheet = [] {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += "<c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(i * 7) + "</v></c>";
    return s;
  }();
  const std::string picture(3000, '\x89');
  TMemoryStream archive;
  {
    TZippyWriter zip;
    zip.Open(archive);
    auto put = [&](std::u16string_view name, const std::string& data) {
      TStream& entry = zip.AddEntryUndated(name, TZippyWriter::kMethodByName);
      WriteStreamBuffer(entry, data.data(), int64_t(data.size()));
    };
    put(u"xl/worksheets/sheet1.xml", sheet);
    put(u"xl/media/image1.PNG", picture);
    put(u"xl/empty.bin", "");
    put(u"docs/S\u00F5nastik \u65E5\u672C.xml", "<a>\u00F5</a>");
    put(u"folder/", "");
    zip.AddEntry(u"dated.xml", 8, 45000.5);  // 2023-03-15 12:00
    zip.Close();
  }
  const std::string bytes = BytesOf(archive);
  const auto path = WriteTempFile("written.zip", bytes);
  EXPECT_EQ(RunCommand("unzip -tq " + path.string() + " > /dev/null"), 0);
  EXPECT_EQ(RunCommand("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                       "sys.exit(z.testzip() is not None or z.namelist()[3] != 'docs/S\\u00f5nastik \\u65e5\\u672c.xml')\" " +
                       path.string()),
            0);

  auto in = StreamOf(bytes);
  TZippyReader zip;
  zip.Open(*in);
  const TZipFileList& entries = zip.Entries();
  ASSERT_EQ(entries.Count(), 6);
  const int32_t methods[] = {8, 0, 8, 8, 0, 8};
  for (int32_t i = 0; i < entries.Count(); ++i) {
    const TZipFileInfo& entry = entries.GetItem(i);
    EXPECT_EQ(entry.Method, methods[i]) << ToUtf8(entry.Name);
    // The local header carries the same CRC and sizes as the central one.
    const size_t local = size_t(entry.LocalHeaderOffset);
    const std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(GetUInt32At(raw, local + 14), entry.Crc32);
    EXPECT_EQ(GetUInt32At(raw, local + 18), entry.CompressedSize);
    EXPECT_EQ(GetUInt32At(raw, local + 22), entry.UncompressedSize);
    EXPECT_EQ(GetUInt16At(raw, local + 6), 0x0800);
  }
  EXPECT_EQ(EntryText(zip, u"xl/worksheets/sheet1.xml"), sheet);
  EXPECT_EQ(EntryText(zip, u"xl/media/image1.PNG"), picture);
  EXPECT_EQ(EntryText(zip, u"docs/S\u00F5nastik \u65E5\u672C.xml"), "<a>\u00F5</a>");
  const TZipFileInfo* empty = entries.Find(u"xl/empty.bin");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Crc32, 0u);
  EXPECT_EQ(empty->UncompressedSize, 0u);
  EXPECT_EQ(EntryText(zip, u"xl/empty.bin"), "");
  EXPECT_EQ(entries.GetItem(0).DateTime, DosDateTimeToDateTime(0, 0));
  EXPECT_DOUBLE_EQ(entries.GetItem(5).DateTime, 45000.5);
  EXPECT_FALSE(zip.HasEntry(u"XL/worksheets/sheet1.xml"));
  EXPECT_EQ(MessageOf([&] { zip.OpenEntry(u"XL/worksheets/sheet1.xml"); }), u"Key not found in uDictionary");
}

// Entries of many blocks are deflated block by block on worker threads while their writer goes on.
// However the data is cut into writes (single bytes, odd sizes, one write of several blocks), an
// entry holds the same bytes, which inflate to the data with its CRC and sizes, and lose next to
// nothing against one deflate of the whole data at their level (each block sees the 32 KiB before
// it); an entry of at most one block is exactly that one deflate. At the default level (ISA-L's
// level 3) sheet markup takes at most a tenth more bytes than zlib's default level makes of it;
// entries asked to be fast (ISA-L's level 1) take more than that but not noticeably more than zlib's
// fastest level makes. Other readers read the archive.
TEST(ZipWriter, LargeEntriesAreDeflatedBesideTheirWriterToTheSameBytesHoweverWritten) {
  const auto generated = [](size_t size, uint32_t seed) {
    std::string s;
    s.reserve(size + 64);
    for (uint32_t x = seed; s.size() < size;) {
      x = x * 1103515245u + 12345u;
      s += "<c r=\"B" + std::to_string(x >> 20) + "\"><v>" + std::to_string((x >> 8) % 100000) + "</v></c>";
    }
    s.resize(size);
    return s;
  };
  // The points of a chart's number cache.
  const auto chartCache = [](size_t size) {
    std::string s;
    s.reserve(size + 64);
    for (int i = 0; s.size() < size; ++i)
      s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string(i * 0.25 + 1000) + "</c:v></c:pt>";
    s.resize(size);
    return s;
  };
  const auto noise = [](size_t size) {
    std::string s(size, '\0');
    uint64_t x = 88172645463325252ull;
    for (char& c : s) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      c = char(x >> 24);
    }
    return s;
  };
  struct Case {
    std::u16string name;
    std::string data;
    bool oneDeflate;  // at most one block: at the default level the bytes of one deflate of the whole data
    TDeflateLevel level = TDeflateLevel::Default;
  };
  const Case cases[] = {
      {u"xl/worksheets/sheet1.xml", generated(3 * 1024 * 1024 + 17, 1), false},
      {u"xl/small.xml", "<a>small</a>", true},
      {u"xl/worksheets/sheet2.xml", generated(1024 * 1024, 2), false},
      {u"xl/block.xml", generated(256 * 1024, 3), true},         // exactly one block
      {u"xl/blockAndOne.xml", generated(256 * 1024 + 1, 4), false},  // one block and a byte
      // Entries asked to be deflated fast, in blocks and whole.
      {u"xl/charts/chart1.xml", generated(1024 * 1024 + 5, 5), false, TDeflateLevel::Fast},
      {u"xl/charts/chart2.xml", generated(4000, 6), true, TDeflateLevel::Fast},
      {u"xl/charts/chart3.xml", chartCache(3 * 256 * 1024 + 100), false, TDeflateLevel::Fast},
      {u"xl/charts/chart4.xml", chartCache(256 * 1024), true, TDeflateLevel::Fast},  // exactly one block
      {u"xl/charts/chart5.xml", "", true, TDeflateLevel::Fast},
      // Bytes that do not deflate: stored blocks, more output than input, at both levels.
      {u"xl/media/noise.bin", noise(600 * 1024), false, TDeflateLevel::Fast},
      {u"xl/media/noise2.bin", noise(300 * 1024), false},
  };
  // Write sizes, repeated to the end of each entry's data.
  const std::vector<std::vector<size_t>> cuts = {{1, 7, 4096, 300000, 65539}, {3 * 1024 * 1024}, {262144, 1}};
  std::vector<std::string> archives;
  for (const std::vector<size_t>& pieces : cuts) {
    TMemoryStream archive;
    TZippyWriter zip;
    zip.Open(archive);
    for (const Case& c : cases) {
      TStream& entry = zip.AddEntryUndated(c.name, 8, c.level);
      size_t done = 0;
      for (size_t i = 0; done < c.data.size(); ++i) {
        const size_t n = std::min(pieces[i % pieces.size()], c.data.size() - done);
        WriteStreamBuffer(entry, c.data.data() + done, int64_t(n));
        done += n;
      }
    }
    zip.Close();
    archives.push_back(BytesOf(archive));
  }
  for (size_t i = 1; i < archives.size(); ++i) EXPECT_TRUE(archives[i] == archives[0]) << "cut " << i;
  const std::string& bytes = archives[0];
  const auto path = WriteTempFile("large.zip", bytes);
  EXPECT_EQ(RunCommand("unzip -tq " + path.string() + " > /dev/null"), 0);
  EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                       "sys.exit(z.testzip() is not None or z.read('xl/worksheets/sheet1.xml') != "
                       "open(sys.argv[2], 'rb').read())\" " +
                       path.string() + " " + WriteTempFile("sheet1.xml", cases[0].data).string()),
            0);
  auto in = StreamOf(bytes);
  TZippyReader zip;
  zip.Open(*in);
  ASSERT_EQ(zip.Entries().Count(), int32_t(std::size(cases)));
  const std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    const TZipFileInfo* entry = zip.Entries().Find(c.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Crc32, Crc(c.data));
    EXPECT_EQ(entry->UncompressedSize, c.data.size());
    const size_t start = size_t(entry->LocalHeaderOffset) + 30 + GetUInt16At(raw, size_t(entry->LocalHeaderOffset) + 26);
    const std::string deflated = bytes.substr(start, entry->CompressedSize);
    const std::string whole = OneDeflate(c.data, c.level);
    const double zlibDefault = double(RawDeflate(c.data, Z_DEFAULT_COMPRESSION).size());
    const bool noise = c.name.starts_with(u"xl/media/noise");
    if (noise) {
      // Stored blocks: only the bound below applies.
    } else if (c.oneDeflate) {
      EXPECT_EQ(deflated, whole);
    } else {
      // Blocks without the 32 KiB before them would lose 1%.
      EXPECT_LT(double(deflated.size()), 1.002 * double(whole.size()));
    }
    if (noise || c.data.size() <= 1000) {
      // Stored blocks, or too little markup for a ratio.
    } else if (c.level == TDeflateLevel::Default) {
      // On sheet markup ISA-L's level 3 writes at most a tenth more than zlib's default level.
      EXPECT_LT(double(deflated.size()), 1.10 * zlibDefault);
    } else {
      // Fast costs next to nothing against zlib's fastest; over many blocks it is more than zlib's default.
      EXPECT_LT(double(deflated.size()), 1.03 * double(RawDeflate(c.data, Z_BEST_SPEED).size()));
      if (!c.oneDeflate) {
        EXPECT_GT(double(deflated.size()), zlibDefault);
      }
    }
    EXPECT_LT(deflated.size(), c.data.size() + c.data.size() / 100 + 16);
    EXPECT_EQ(EntryText(zip, c.name), c.data);
  }
}

// A piece deflates to the same bytes whatever the output buffer held before: the zip writer's
// workers use their buffers again for later pieces, in an order that depends on how the threads
// run. Markup, and bytes that do not deflate (stored blocks, cut by the room the deflater is given),
// at both levels, into a fresh buffer and into buffers left large or small by other pieces.
TEST(ZipWriter, APieceDeflatesToTheSameBytesWhateverItsBufferHeld) {
  std::string noise(300 * 1024, '\0');
  uint64_t x = 88172645463325252ull;
  for (char& c : noise) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    c = char(x >> 24);
  }
  std::string markup;
  for (int i = 0; markup.size() < 300 * 1024; ++i) markup += "<c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(i * 7 % 1000) + "</v></c>";
  const auto span = [](const std::string& data) { return std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()); };
  for (const TDeflateLevel level : {TDeflateLevel::Default, TDeflateLevel::Fast}) {
    for (const std::string* data : {&noise, &markup}) {
      const auto piece = span(*data).subspan(32768, 256 * 1024);
      const auto dictionary = span(*data).first(32768);
      std::vector<uint8_t> fresh;
      const size_t freshUsed = TBlockDeflater::Create(level)->Deflate(dictionary, piece, false, fresh);
      const std::vector<uint8_t> expected(fresh.begin(), fresh.begin() + int64_t(freshUsed));
      for (const size_t heldBefore : {size_t(100), size_t(70000), size_t(400000), size_t(1) << 20}) {
        std::vector<uint8_t> used(heldBefore, 0xEE);
        const size_t n = TBlockDeflater::Create(level)->Deflate(dictionary, piece, false, used);
        EXPECT_TRUE(n == expected.size() && std::equal(expected.begin(), expected.end(), used.begin()))
            << "level " << int(level) << (data == &noise ? ", noise" : ", markup") << ", a buffer of " << heldBefore;
      }
    }
  }
}

// The writer's CRC-32 is the zip CRC that zlib computes, for any length (the folding routine takes
// 16, 64 and 256 bytes at a time, with tails) and when continued across any cut of the data.
TEST(ZipWriter, TheEntryCrcIsZlibsCrc32ForAnyLengthAndCut) {
  std::string data(70000, '\0');
  uint32_t x = 12345;
  for (char& c : data) c = char((x = x * 1103515245u + 12345u) >> 23);
  const size_t lengths[] = {0, 1, 3, 15, 16, 17, 63, 64, 65, 255, 256, 257, 4096, 65536 + 7, 70000};
  for (const size_t length : lengths) {
    const std::string piece = data.substr(0, length);
    EXPECT_EQ(ZipCrc32(0, piece.data(), piece.size()), Crc(piece)) << length;
    for (const size_t cut : {size_t(1), length / 3, length - length / 7}) {
      if (cut > length) continue;
      const uint32_t first = ZipCrc32(0, piece.data(), cut);
      EXPECT_EQ(ZipCrc32(first, piece.data() + cut, length - cut), Crc(piece)) << length << " cut at " << cut;
    }
  }
}

// A writer on a thread allowed k processors deflates with k workers, at most three, however many
// the machine has. The cases run on the processors the test itself may use.
TEST(ZipWriter, DeflatesWithAWorkerPerProcessorItMayRunOn) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  const struct {
    size_t processors;
    unsigned workers;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {6, 3}};
  for (const auto& c : cases) {
    if (c.processors > cpus.size()) continue;
    SCOPED_TRACE(c.processors);
    unsigned workers = 0;
    std::thread pinned([&] {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (size_t i = 0; i < c.processors; ++i) CPU_SET(cpus[i], &some);
      if (sched_setaffinity(0, sizeof some, &some) == 0) workers = TXCompressStream::WorkerCount();
    });
    pinned.join();
    EXPECT_EQ(workers, c.workers);
  }
}

// A stream that takes the first `room` bytes and refuses the rest, as a full disk does.
class TFullStream final : public TMemoryStream {
 public:
  explicit TFullStream(int64_t room) : room_(room) {}
  int64_t Write(const void* buffer, int64_t count) override {
    const int64_t put = std::min(count, room_ - GetPosition());
    return put <= 0 ? 0 : TMemoryStream::Write(buffer, put);
  }

 private:
  int64_t room_;
};

// When the archive refuses the deflated bytes of a large entry, the failure reaches the writing
// thread (at a later write, or when the entry is finished) as the write error it is, at either
// level; nothing hangs and nothing is left running when the writer is dropped.
TEST(ZipWriter, AWriteFailureWhileDeflatingALargeEntryIsRaisedToTheWriter) {
  std::string data;
  for (uint32_t x = 7; data.size() < 4 * 1024 * 1024;) {
    x = x * 1103515245u + 12345u;
    data += std::to_string(x);
  }
  for (const TDeflateLevel level : {TDeflateLevel::Default, TDeflateLevel::Fast}) {
    for (const int64_t room : {int64_t(10), int64_t(100000), int64_t(1000000)}) {
      SCOPED_TRACE(room);
      TFullStream archive(room);
      TZippyWriter zip;
      zip.Open(archive);
      EXPECT_EQ(MessageOf([&] {
                  TStream& entry = zip.AddEntryUndated(u"xl/worksheets/sheet1.xml", 8, level);
                  for (size_t done = 0; done < data.size(); done += 4096)
                    WriteStreamBuffer(entry, data.data() + done, int64_t(std::min<size_t>(4096, data.size() - done)));
                  zip.Close();
                }),
                u"Stream write error");
    }
  }
}

TEST(ZipWriter, AnArchiveWithoutEntriesIsTheEndRecordAlone) {
  TMemoryStream archive;
  TZippyWriter zip;
  zip.Open(archive);
  zip.Close();
  EXPECT_EQ(BytesOf(archive), std::string("PK\x05\x06") + std::string(18, '\0'));
}

TEST(ZipWriter, RefusesLongNamesAndMisuseOfEntryStreams) {
  TMemoryStream archive;
  TZippyWriter zip;
  zip.Open(archive);
  EXPECT_EQ(MessageOf([&] { zip.AddEntryUndated(std::u16string(40000, u'\u00F5'), 8); }),
            u"File name for the file inside zip is too long.");
  for (int32_t method : {0, 8}) {
    TStream& entry = zip.AddEntryUndated(u"a.xml", method);
    WriteStreamBuffer(entry, "abc", 3);
    char c;
    EXPECT_EQ(MessageOf([&] { entry.Read(&c, 1); }), u"Can't read from a compression stream.");
    EXPECT_EQ(MessageOf([&] { entry.Seek(5, TSeekOrigin::Begin); }), u"Can't seek in a compression stream.");
    EXPECT_EQ(entry.Seek(0, TSeekOrigin::Current), entry.GetSize());  // asking the position is allowed
  }
  EXPECT_EQ(MessageOf([&] { zip.AddEntryUndated(u"b.xml", 12); }), u"Compression mode not supported.");
  TZipFileList empty;
  EXPECT_EQ(MessageOf([&] { empty.Last(); }), u"Invalid Index.");
}

TEST(ZipWriter, ChoosesStoredForCompressedDataAndFolders) {
  struct Case {
    std::u16string name;
    bool stored;
  };
  const Case cases[] = {{u"xl/media/a.png", true},  {u"a.JPEG", true},         {u"x.jpg", true},
                        {u"b.xlsx", true},          {u"c.ZIP", true},          {u"d/", true},
                        {u"xl/workbook.xml", false}, {u"xl/vbaProject.bin", false}, {u"png", false},
                        {u"a.png.xml", false}};
  for (const Case& c : cases) EXPECT_EQ(TZippyWriter::UseStoredMethod(c.name), c.stored) << ToUtf8(c.name);
}

TEST(ZipDates, ConvertBetweenDosWordsAndDateTimes) {
  struct Case {
    uint16_t date, time;
    double expected;  // days since 1899-12-30
  };
  const Case cases[] = {
      {0, 0, 29221},                              // 1980-01-01
      {0x21, 0, 29221},                           // the same, written out
      {(44 << 9) | (2 << 5) | 30, 0, 45351},      // 2024-02-30 is clamped to 2024-02-29
      {(43 << 9) | (2 << 5) | 29, 0, 44985},      // 2023-02-29 to 2023-02-28
      {(43 << 9) | (13 << 5) | 31, 0, 45291},     // month 13 to December
      {0x21, 0xFFFF, 29221 + (23 * 3600 + 59 * 60 + 59) / 86400.0},
      {0x21, (12 << 11) | (30 << 5) | 5, 29221 + (12 * 3600 + 30 * 60 + 10) / 86400.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(DosDateTimeToDateTime(c.date, c.time), c.expected, 1e-9) << c.date;
  uint16_t date = 1, time = 1;
  DateTimeToDosDateTime(29220.5, date, time);  // 1979-12-31
  EXPECT_EQ(date, 0);
  EXPECT_EQ(time, 0);
  DateTimeToDosDateTime(45351 + (13 * 3600 + 14 * 60 + 15) / 86400.0, date, time);
  EXPECT_EQ(date, (44 << 9) | (2 << 5) | 29);
  EXPECT_EQ(time, (13 << 11) | (14 << 5) | 7);
  // A damaged date in the directory does not stop the archive from opening.
  auto stream = StreamOf(BuildZip({{"a.xml", "x", 8, 0, (44 << 9) | (2 << 5) | 31}}));
  TZippyReader zip;
  zip.Open(*stream);
  EXPECT_EQ(zip.Entries().GetItem(0).DateTime, 45351);
}

TEST(ZipReader, FindsTheDirectoryPastACommentAndDecodesNames) {
  const std::string comment(1000, 'c');
  auto stream = StreamOf(BuildZip({{"xl\\workbook.xml", "<w/>"},
                                   {std::string("caf\x82.xml"), "a", 0},
                                   {std::string("caf\xC3\xA9.xml"), "b", 0, 0x0800},
                                   {"same.xml", "first"},
                                   {"same.xml", "second"}},
                                  comment));
  TZippyReader zip;
  zip.Open(*stream);
  EXPECT_EQ(zip.Entries().Count(), 5);
  EXPECT_EQ(EntryText(zip, u"xl/workbook.xml"), "<w/>");
  EXPECT_EQ(EntryText(zip, u"caf\u00E9.xml"), "b");                     // UTF-8 flag set
  EXPECT_EQ(zip.Entries().GetItem(1).Name, u"caf\u00E9.xml");           // code page 437
  EXPECT_EQ(EntryText(zip, u"same.xml"), "second");

  const std::u16string noEnd = u"Invalid zip file. (no end record of a zip directory ends the file)";
  EXPECT_EQ(ZipMessageOf(BuildZip({{"a", "b"}}, comment, 1)), noEnd);
  EXPECT_EQ(ZipMessageOf(BuildZip({{"a", "b"}}, comment, -1)), noEnd);
  EXPECT_EQ(ZipMessageOf(std::string("PK\x05\x06", 4) + std::string(17, '\0')), noEnd);  // one byte short
  EXPECT_EQ(ZipMessageOf("not a zip at all, just some text that is long enough"), noEnd);
}

// A large entry is inflated ahead of its reader: read in pieces of any size, beside another entry,
// after a seek forward or backward, or left half read, it gives its bytes as the small ones do.
TEST(ZipReader, ReadsLargeEntriesInflatedAheadInPiecesAndAfterSeeks) {
  const std::string data = SheetLikeText(3 * 1024 * 1024 + 17);
  const std::string small = "<a>small</a>";
  auto stream = StreamOf(BuildZip({{"big.xml", data}, {"small.xml", small}}));
  TZippyReader zip;
  zip.Open(*stream);
  for (const int64_t piece : {int64_t(1) << 20, int64_t(4093), int64_t(262144)}) {
    SCOPED_TRACE(piece);
    auto big = zip.OpenEntry(u"big.xml");
    EXPECT_EQ(ReadInPieces(*big, piece), data);
    EXPECT_EQ(EntryText(zip, u"small.xml"), small);
  }
  auto big = zip.OpenEntry(u"big.xml");
  char piece[8];
  EXPECT_EQ(big->Seek(2000003, TSeekOrigin::Begin), 2000003);
  EXPECT_EQ(big->Read(piece, 8), 8);
  EXPECT_EQ(std::string(piece, 8), data.substr(2000003, 8));
  EXPECT_EQ(big->Seek(17, TSeekOrigin::Begin), 17);
  EXPECT_EQ(big->Read(piece, 8), 8);
  EXPECT_EQ(std::string(piece, 8), data.substr(17, 8));
  auto halfRead = zip.OpenEntry(u"big.xml");
  std::string half(1500000, '\0');
  EXPECT_EQ(halfRead->Read(half.data(), int64_t(half.size())), int64_t(half.size()));
  EXPECT_EQ(half, data.substr(0, half.size()));
  halfRead.reset();  // its inflating stops with it
}

TEST(ZipReader, ReadsStoredEntriesInPiecesAndEntriesAlternately) {
  const std::string a = "stored entry bytes: 0123456789abcdefghij";
  std::string b;
  for (int i = 0; i < 20000; ++i) b += char('a' + i % 26);
  auto stream = StreamOf(BuildZip({{"a.bin", a, 0}, {"b.xml", b}, {"m.bin", "x", 12}}));
  TZippyReader zip;
  zip.Open(*stream);
  auto sa = zip.OpenEntry(u"a.bin");
  auto sb = zip.OpenEntry(u"b.xml");
  EXPECT_EQ(sb->GetSize(), 20000);
  std::string ra, rb;
  char piece[7];
  for (;;) {
    const int64_t na = sa->Read(piece, 7);
    ra.append(piece, size_t(na));
    const int64_t nb = sb->Read(piece, 7);
    rb.append(piece, size_t(nb));
    if (na == 0 && nb == 0) break;
  }
  EXPECT_EQ(ra, a);
  EXPECT_EQ(rb, b);
  EXPECT_EQ(sa->Read(piece, 7), 0);
  // Seeking: stored entries within their bounds, deflated ones backwards too.
  EXPECT_EQ(sa->Seek(3, TSeekOrigin::Begin), 3);
  EXPECT_EQ(sa->Read(piece, 4), 4);
  EXPECT_EQ(std::string(piece, 4), "red ");
  EXPECT_EQ(MessageOf([&] { sa->Seek(1, TSeekOrigin::End); }), u"Trying to read after the end of the stream.");
  EXPECT_EQ(sb->Seek(26 * 100 + 2, TSeekOrigin::Begin), 2602);
  EXPECT_EQ(sb->Read(piece, 3), 3);
  EXPECT_EQ(std::string(piece, 3), "cde");
  // An unknown method fails only when its entry is opened.
  EXPECT_EQ(MessageOf([&] { zip.OpenEntry(u"m.bin"); }), u"Compression mode not supported. (m.bin is compressed by method 12)");
}

// Small entries are inflated as they are read, large ones of an archive in memory ahead of their
// reader on a second thread: both refuse the same lies, and say which.
TEST(ZipReader, RejectsEntriesThatLieAboutTheirData) {
  for (const size_t size : {size_t(10000), size_t(3 * 1024 * 1024 + 5)}) {
    SCOPED_TRACE(size);
    const std::string data = size == 10000 ? std::string(size, 'z') : SheetLikeText(size);
    const int64_t n = int64_t(size);
    struct Case {
      const char* what;
      TRawEntry entry;
      std::u16string reason;  // in brackets after "Invalid zip file."
    };
    const Case cases[] = {
        {"inflates past its declared size", {"a.xml", data, 8, 0, 0x21, -1, n / 2},
         u"the deflated data goes on past its declared size"},
        {"inflates short of its declared size", {"a.xml", data, 8, 0, 0x21, -1, n + 1},
         u"the deflated data ends before its declared size"},
        {"deflate data cut short", {"a.xml", data, 8, 0, 0x21, -1, -1, int64_t(RawDeflate(data).size() / 2)},
         u"the deflated data is damaged or ends before its declared size"},
        {"deflated data with a wrong CRC", {"a.xml", data, 8, 0, 0x21, 12345}, u"the inflated data does not match its CRC-32"},
        {"stored data with a wrong CRC", {"a.xml", data, 0, 0, 0x21, 12345}, u"the stored data does not match its CRC-32"},
        {"stored sizes that differ", {"a.xml", data, 0, 0, 0x21, -1, n - 1}, u"the stored entry a.xml declares two sizes"},
        // The bytes of deflate data the entry holds come before this.
        {"a size deflate cannot reach", {"a.xml", data, 8, 0, 0x21, -1, 0x7FFFFFFF},
         u" bytes of a.xml cannot inflate to the 2147483647 declared"},
        {"data beyond the archive", {"a.xml", data, 0, 0, 0x21, -1, 0x1000000, 0x1000000},
         u"the data of a.xml runs past the file"},
    };
    for (const Case& c : cases) {
      const std::u16string message = ZipMessageOf(BuildZip({c.entry}), u"a.xml");
      EXPECT_TRUE(message.starts_with(u"Invalid zip file. (") && message.ends_with(c.reason + u")"))
          << c.what << ": " << ToUtf8(message);
    }
    // Deflate data damaged in its middle: refused when the reading gets there (what the damage
    // makes of the data differs with the bytes).
    std::string damaged = BuildZip({{"a.xml", data}});
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i) damaged[i] = char(0xFF);
    EXPECT_TRUE(ZipMessageOf(damaged, u"a.xml").starts_with(u"Invalid zip file. ("));
  }

  // A zip bomb's declared size is all the reader ever hands out.
  auto stream = StreamOf(BuildZip({{"bomb.xml", std::string(2000000, '\0'), 8, 0, 0x21, -1, 1000}}));
  TZippyReader zip;
  zip.Open(*stream);
  auto entry = zip.OpenEntry(u"bomb.xml");
  std::string buffer(4096, 'x');
  EXPECT_EQ(MessageOf([&] { entry->Read(buffer.data(), 4096); }),
            u"Invalid zip file. (the deflated data goes on past its declared size)");

  // A local header that is missing or cut off.
  std::string broken = BuildZip({{"a.xml", "abc"}});
  broken[0] = 'X';
  EXPECT_EQ(ZipMessageOf(broken, u"a.xml"),
            u"Invalid local header in the zip file. (no local header stands where the directory places a.xml)");
}
