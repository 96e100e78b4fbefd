// The compressed form of metafile pictures: the header fields, and python3's zlib inflating the data
// back to the metafile.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/legacy/CompressedMetafile.h"

using namespace Vexilo;
using Vexilo::testing::RunCommand;
using Vexilo::testing::TTempFolder;
using Vexilo::UVxlMessages::ByteArray;
using Vexilo::UVxlMessages::TXlsImgTypes;

namespace {

uint32_t Field(const TBytes& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

void Put16(ByteArray& data, size_t at, uint16_t value) {
  data[at] = uint8_t(value);
  data[at + 1] = uint8_t(value >> 8);
}

void Put32(ByteArray& data, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) data[at + i] = uint8_t(value >> (8 * i));
}

ByteArray Filler(size_t size, bool random) {
  ByteArray data(size);
  std::mt19937 generator(7);
  for (size_t i = 0; i < size; ++i) data[i] = random ? uint8_t(generator()) : uint8_t(i % 13);
  return data;
}

}  // namespace

TEST(CompressedMetafile, HeaderFieldsAndDataThatInflatesBack) {
  TTempFolder temp;
  ByteArray placeable = Filler(1000, false);
  placeable[0] = 0xD7, placeable[1] = 0xCD, placeable[2] = 0xC6, placeable[3] = 0x9A;
  ByteArray bare = Filler(300, false);  // no placeable key: compressed whole
  ByteArray noisy = Filler(20000, true);  // incompressible: many output buffers
  noisy[0] = 0xD7, noisy[1] = 0xCD, noisy[2] = 0xC6, noisy[3] = 0x9A;
  for (ByteArray* wmf : {&placeable, &bare, &noisy})
    for (size_t at : {6, 8, 10, 12}) Put16(*wmf, at, uint16_t(100 * at));
  ByteArray emf = Filler(600, false);
  for (size_t at = 8; at < 24; at += 4) Put32(emf, at, uint32_t(at));
  Put32(emf, 24, 0), Put32(emf, 28, 0), Put32(emf, 32, 2100), Put32(emf, 36, 2970);
  ByteArray shortEmf(emf.begin(), emf.begin() + 36), shortWmf = {0xD7, 0xCD, 0xC6, 0x9A, 1, 2, 3, 4, 5, 6}, hugeEmf = emf;
  Put32(hugeEmf, 32, 0x7FFFFFFF);
  const struct {
    const ByteArray* data;
    TXlsImgTypes type;
    size_t skipped;  // bytes of the data not compressed
    uint32_t bounds[4];
    uint32_t width, height;
  } cases[] = {
      {&placeable, TXlsImgTypes::xli_Wmf, 22, {600, 800, 1000, 1200}, 16773144, 16773144},
      {&bare, TXlsImgTypes::xli_Wmf, 0, {600, 800, 1000, 1200}, 16773144, 16773144},
      {&noisy, TXlsImgTypes::xli_Wmf, 22, {600, 800, 1000, 1200}, 16773144, 16773144},
      {&emf, TXlsImgTypes::xli_Emf, 0, {8, 12, 16, 20}, 756000, 1069200},
      // Data too short for the header's fields: zero bounds and size. The short WMF's key says it
      // opens with a placeable header, which takes all its bytes.
      {&shortEmf, TXlsImgTypes::xli_Emf, 0, {0, 0, 0, 0}, 0, 0},
      {&shortWmf, TXlsImgTypes::xli_Wmf, 10, {0, 0, 0, 0}, 16773144, 16773144},
      // A frame whose size in EMU does not fit 32 bits keeps its low bits.
      {&hugeEmf, TXlsImgTypes::xli_Emf, 0, {8, 12, 16, 20}, uint32_t(int64_t(0x7FFFFFFF) * 360), 1069200},
  };
  for (const auto& c : cases) {
    TMemoryStream stream;
    WriteStreamBuffer(stream, "xy", 2);  // written at the position, left at the end
    UVxlMessages::WriteCompressedMetafile(*c.data, c.type, stream);
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    const TBytes bytes(stream.Bytes().begin() + 2, stream.Bytes().end());
    EXPECT_EQ(Field(bytes, 0), c.data->size());
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Field(bytes, 4 + 4 * i), c.bounds[i]);
    EXPECT_EQ(Field(bytes, 20), c.width);
    EXPECT_EQ(Field(bytes, 24), c.height);
    EXPECT_EQ(Field(bytes, 28), bytes.size() - 34);
    EXPECT_EQ(bytes[32], 0);
    EXPECT_EQ(bytes[33], 0xFE);
    // python3's zlib inflates the data to the metafile's bytes after those skipped.
    const std::string file = temp.File("metafile.bin");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data() + 34),
                                                std::streamsize(bytes.size() - 34));
    const std::string inflated = RunCommand(
        "/usr/bin/python3 -c \"import sys, zlib, hashlib; print(hashlib.sha256(zlib.decompress(open(sys.argv[1], "
        "'rb').read())).hexdigest())\" " + file);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.data->data() + c.skipped),
                                                std::streamsize(c.data->size() - c.skipped));
    EXPECT_EQ(inflated, RunCommand("/usr/bin/python3 -c \"import sys, hashlib; print(hashlib.sha256(open(sys.argv[1], "
                                   "'rb').read()).hexdigest())\" " + file));
  }
}
