#pragma once
// Writes UTF-16 text to a stream in an encoding, through a buffer.
//
// The encoding is a converter name as for TTextReader; empty means UTF-8. The Unicode encodings
// start the text with their byte-order mark, so that spreadsheet programs opening the file know
// how to read it (unless writeBom is false: a mark written already, or none wanted); characters
// another encoding lacks are written as its substitute character.

#include <memory>
#include <string>
#include <string_view>

#include "Core/streams/Stream.h"

namespace Vexilo {

class TTextWriter {
 public:
  // An unknown encoding raises EEncodingError. The stream is not owned.
  TTextWriter(TStream& stream, std::string_view encoding, bool writeBom = true);
  // Writes what is still buffered, reporting nothing: call Flush to see errors.
  ~TTextWriter();
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;

  void Write(std::u16string_view text);
  // Writes the buffered text to the stream; a short write raises EWriteError.
  void Flush();

 private:
  struct TConverter;
  TStream& stream_;
  std::unique_ptr<TConverter> converter_;
  std::u16string pending_;
  bool started_ = false;
};

}  // namespace Vexilo
