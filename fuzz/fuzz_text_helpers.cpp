// Part names, numbers as text and record bytes from arbitrary input: the unescaping, relative
// paths, number parsing and byte readers must never fail other than with their own errors, nor
// read outside their input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "CleanRefusal.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/Uri.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  UriUnescape(text);
  const size_t half = text.size() / 2;
  MakeRelativeUri(std::u16string_view(text).substr(0, half), std::u16string_view(text).substr(half));
  int32_t i32 = 0;
  int64_t i64 = 0;
  TryStrToIntPlain(text, i32);
  TryStrToInt64Plain(text, i64);
  try {
    StrToFloatMode(text, 0);
  } catch (const EConvertError&) {
  }
  const std::span<const uint8_t> bytes(data, size);
  BytesToBase64(bytes);
  for (size_t k = 0; k + 2 <= size; k += 2) {
    RanOrRefused([&] { GetDoubleAt(bytes, GetUInt16At(bytes, k) % (size + 8)); });
  }
  return 0;
}
