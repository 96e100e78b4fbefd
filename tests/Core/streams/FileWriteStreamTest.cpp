#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/streams/FileWriteStream.h"
#include "Core/streams/MemoryStream.h"

using namespace Vexilo;

namespace {

// A file of its own in the temporary folder, removed at the end.
struct TScratchFile {
  std::string Path = (std::filesystem::temp_directory_path() / "vx-file-write-XXXXXX").string();
  int Fd = mkstemp(Path.data());
  ~TScratchFile() {
    if (Fd >= 0) close(Fd);
    unlink(Path.c_str());
  }
  std::vector<uint8_t> Bytes() const {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

std::vector<uint8_t> SeededBytes(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7 + (i >> 9));
  return bytes;
}

}  // namespace

// The file stream and a memory stream take the same steps, as a writer of a package or a compound
// file takes them (appends of every size, a seek back to fill in a header, a read of what was
// written, a size change): the position and size agree after each step, and the file ends up
// holding exactly the memory stream's bytes.
TEST(FileWriteStream, EndsWithTheBytesAMemoryStreamHolds) {
  enum class TOp { Write, SeekBegin, SeekCurrent, SeekEnd, Read, SetSize };
  struct TStep {
    TOp Op;
    int64_t Value;  // bytes to write or read, a seek offset, a size
  };
  const int64_t mib = 1 << 20;
  const std::vector<TStep> steps = {
      {TOp::Write, 30},           {TOp::Write, 4000},       {TOp::SeekBegin, 14},     {TOp::Write, 12},
      {TOp::SeekEnd, 0},          {TOp::Write, mib - 100},  {TOp::Write, 300},        // past the buffer's end
      {TOp::SeekCurrent, -1000},  {TOp::Read, 2000},        {TOp::Write, 50},         // read at the end: short
      {TOp::Write, 3 * mib},      {TOp::SeekBegin, 10},     {TOp::Read, 64},          {TOp::Write, 5},
      {TOp::SeekEnd, 200},        {TOp::Write, 9},          // past the end: the gap reads as zeros
      {TOp::SetSize, mib + 7},    {TOp::Write, 17},         {TOp::SetSize, 3 * mib},  {TOp::SeekEnd, -3},
      {TOp::Write, 3},            {TOp::SeekBegin, 0},      {TOp::Read, 40},
  };
  TScratchFile scratch;
  ASSERT_GE(scratch.Fd, 0);
  TMemoryStream expected;
  {
    TFileWriteStream file(scratch.Fd);
    uint8_t seed = 1;
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(i);
      const TStep& step = steps[i];
      switch (step.Op) {
        case TOp::Write: {
          const std::vector<uint8_t> bytes = SeededBytes(size_t(step.Value), seed++);
          EXPECT_EQ(file.Write(bytes.data(), step.Value), step.Value);
          expected.Write(bytes.data(), step.Value);
          break;
        }
        case TOp::SeekBegin: EXPECT_EQ(file.Seek(step.Value, TSeekOrigin::Begin), expected.Seek(step.Value, TSeekOrigin::Begin)); break;
        case TOp::SeekCurrent:
          EXPECT_EQ(file.Seek(step.Value, TSeekOrigin::Current), expected.Seek(step.Value, TSeekOrigin::Current));
          break;
        case TOp::SeekEnd: EXPECT_EQ(file.Seek(step.Value, TSeekOrigin::End), expected.Seek(step.Value, TSeekOrigin::End)); break;
        case TOp::Read: {
          std::vector<uint8_t> got(size_t(step.Value), 0xEE), want(size_t(step.Value), 0xEE);
          EXPECT_EQ(file.Read(got.data(), step.Value), expected.Read(want.data(), step.Value));
          EXPECT_EQ(got, want);
          break;
        }
        case TOp::SetSize:
          file.SetSize(step.Value);
          expected.SetSize(step.Value);
          break;
      }
      EXPECT_EQ(file.GetPosition(), expected.GetPosition());
      EXPECT_EQ(file.GetSize(), expected.GetSize());
    }
    file.Flush();
  }
  EXPECT_EQ(scratch.Bytes(), expected.Bytes());
}

// A file that refuses the bytes (a descriptor open for reading only) fails the write that sends them
// with the platform's reason, here when the buffer goes out; a write too large for the buffer fails
// at once.
TEST(FileWriteStream, AWriteTheFileRefusesIsAWriteError) {
  TScratchFile scratch;
  ASSERT_GE(scratch.Fd, 0);
  const int readOnly = open(scratch.Path.c_str(), O_RDONLY);
  ASSERT_GE(readOnly, 0);
  const std::vector<uint8_t> small = SeededBytes(100, 3), large = SeededBytes(2 << 20, 4);
  {
    TFileWriteStream file(readOnly);
    file.Write(small.data(), int64_t(small.size()));
    try {
      file.Flush();
      ADD_FAILURE() << "the buffer went out";
    } catch (const EWriteError& e) {
      EXPECT_NE(e.Message().find(u"Error writing file: Bad file descriptor"), std::u16string::npos);
    }
    EXPECT_THROW(file.Write(large.data(), int64_t(large.size())), EWriteError);
  }
  close(readOnly);
  EXPECT_TRUE(scratch.Bytes().empty());
}
