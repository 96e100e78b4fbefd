#pragma once
// Reads the text of a stream as UTF-16 code units, one at a time or a line at a time, decoding the
// bytes as they are needed (a large file is never held whole).
//
// The encoding is a converter name ("windows-1252", "UTF-16LE", ...); empty means UTF-8. Bytes the
// encoding cannot decode become U+FFFD. A byte-order mark of the given encoding is skipped; with
// detectBom a UTF-8, UTF-16LE or UTF-16BE mark at the start chooses that encoding instead.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/streams/Stream.h"

namespace Vexilo {

class TTextReader {
 public:
  // An unknown encoding raises EEncodingError. The stream is not owned.
  TTextReader(TStream& stream, std::string_view encoding, bool detectBom);
  ~TTextReader();
  TTextReader(const TTextReader&) = delete;
  TTextReader& operator=(const TTextReader&) = delete;

  // The next code unit, or -1 at the end of the text.
  int32_t Read();
  // The next code unit without taking it, or -1 at the end.
  int32_t Peek();
  // The next line without its end (a line feed, a carriage return, or both in that order); false
  // when the text has ended.
  bool ReadLine(std::u16string& line);

 private:
  bool Fill();

  struct TConverter;
  TStream& stream_;
  std::unique_ptr<TConverter> converter_;
  std::vector<char> bytes_;
  std::u16string chars_;
  size_t next_ = 0;
  bool streamEnded_ = false;
  bool flushed_ = false;
};

}  // namespace Vexilo
