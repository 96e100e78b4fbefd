// The cell data read from binary records: extended colours and the 4-byte formatting runs of
// strings. Reading must raise the engine's error for short data, never over-read, and the runs
// written back must be sorted with one run per character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "CleanRefusal.h"
#include "Core/colors/ExcelColor.h"
#include "Core/cells/FontList.h"
#include "Core/cells/RichString.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/VxlFont.h"

using namespace Vexilo;

namespace {

class TFontTable : public IFontList {
 public:
  TVxlFont GetFont(int32_t index) override {
    TVxlFont font = TVxlFont::InitArial();
    font.Size20 = 20 + index % 400;
    return font;
  }
  int32_t AddFont(const TVxlFont& font) override { return font.Size20 - 20; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  RanOrRefused([&] {
    TExcelColor::FromExtColorBytes(bytes);
  });
  if (size >= 4) {
    RanOrRefused([&] {
      TExcelColor::FromExtColor(bytes.subspan(4), data[0] % 16, data[1] % 16, data[2] % 16, data[3] % 16,
                                (data[0] & 0x80) != 0, (data[1] & 0x80) != 0 ? -1 : data[2] % 5);
    });
  }
  TFontTable fonts;
  const TRTFRuns runs = BiffRunsFromBytes(&fonts, bytes);
  if (runs.size() != size / 4) std::abort();
  const TBytes written = RunsToBiffRuns(&fonts, runs);
  for (size_t i = 4; i < written.size(); i += 4) {
    if (GetUInt16At(written, i - 4) >= GetUInt16At(written, i)) std::abort();
  }
  return 0;
}
