// Fuzzes the theme reader: a theme part read into the model, written back and read again. Once
// written by this writer, a theme must read back to the same text (the first writing may still
// differ in white space around the built-in effect list).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/drawing/Theme.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"

namespace {

using namespace Vexilo;

bool LoadTheme(TStream& stream, TTheme& theme, TThemeKeptXml& kept) {
  TXmlReader reader(stream);
  if (!reader.NextTag() || reader.IsEndTag()) return false;
  TXlsxDrawingLoader(reader).LoadTheme(theme, kept);
  return true;
}

std::string Write(const TTheme& theme, const TThemeKeptXml& kept) {
  TMemoryStream out;
  TXmlWriter xml(out, TXmlEncoding::Utf8, false);
  TXlsxDrawingWriter(xml).WriteTheme(theme, kept);
  xml.Close();
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  ITheme theme = CreateTheme();
  TThemeKeptXml kept;
  bool loaded = false;
  if (!RanOrRefused([&] { loaded = LoadTheme(stream, *theme, kept); }) || !loaded) return 0;
  theme->IsDefault();
  theme->Clone();
  std::string text = Write(*theme, kept);
  std::string previous;
  for (int generation = 0; generation < 2; ++generation) {
    TMemoryStream again(TBytes(text.begin(), text.end()));
    ITheme next = CreateTheme();
    TThemeKeptXml nextKept;
    if (!LoadTheme(again, *next, nextKept)) std::abort();
    previous = std::move(text);
    text = Write(*next, nextKept);
  }
  if (text != previous) std::abort();
  return 0;
}
