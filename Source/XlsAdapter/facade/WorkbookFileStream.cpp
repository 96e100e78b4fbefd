#include "XlsAdapter/facade/WorkbookFileStream.h"

#include <algorithm>
#include <string>

#include "Core/base/Utf.h"
#include "XlsAdapter/facade/FileReplace.h"

namespace Vexilo {

bool StartsWith(TStream& stream, std::initializer_list<uint8_t> signature) {
  const int64_t start = stream.GetPosition();
  uint8_t bytes[8] = {};
  const int64_t read = stream.Read(bytes, int64_t(signature.size()));
  stream.SetPosition(start);
  return read == int64_t(signature.size()) && std::equal(signature.begin(), signature.end(), bytes);
}

bool IsCompoundFile(TStream& stream) { return StartsWith(stream, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}); }

std::unique_ptr<TFileReadStream> OpenWorkbookFileStream(std::u16string_view fileName) {
  TFileRead status = TFileRead::Done;
  std::unique_ptr<TFileReadStream> stream = TFileReadStream::Open(ToUtf8(fileName), status);
  if (stream && !IsCompoundFile(*stream)) status = stream->LoadWhole();
  switch (status) {
    case TFileRead::CannotOpen: throw EFileOpenError(u"Cannot open file \"" + std::u16string(fileName) + u"\".");
    case TFileRead::CannotRead: throw EFileOpenError(u"Cannot read file \"" + std::u16string(fileName) + u"\".");
    case TFileRead::Done: break;
  }
  return stream;
}

}  // namespace Vexilo
