// Fuzzes the shared-strings reader: a shared-strings part read alone into a string table, its
// run fonts into a font list. Damaged input may raise the engine's errors, never crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/FontList.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/sheets/XlsxSharedStrings.h"

namespace {

using namespace Vexilo;

class TFonts : public IFontList {
 public:
  TVxlFont GetFont(int32_t index) override { return fonts_.at(size_t(index)); }
  int32_t AddFont(const TVxlFont& font) override {
    fonts_.push_back(font);
    return int32_t(fonts_.size() - 1);
  }

 private:
  std::vector<TVxlFont> fonts_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  RanOrRefused([&] {
    std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateForXml(stream);
    reader->NextTag();
    TSST sst;
    TFonts fonts;
    ReadSharedStringsPart(*reader, sst, fonts);
    for (int32_t i = 0; i < sst.Count(); ++i) (void)sst.Entry(i).Length();
  });
  return 0;
}
