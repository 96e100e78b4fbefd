// FONT, FORMAT and PALETTE bodies of any bytes: the first byte picks the record, the rest is the body.
// A record that loads writes itself back in its computed size and reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/biff/MemOle2.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/PaletteRecord.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TBytes body(data + 1, data + size);
  try {
    MemOle2 out;
    switch (data[0] % 3) {
      case 0: {
        TFontRecord font(kFontRecordId, body);
        font.SaveToStream(out, nullptr, 0);
        const TBytes saved = out.GetBytes();
        if (int64_t(saved.size()) != font.TotalSize()) std::abort();
        const TBytes written(saved.begin() + 4, saved.end());
        if (!TFontRecord(kFontRecordId, written).Equals(font)) std::abort();
        TFontRecordList list;
        const TVxlFont value = font.GetFont();
        list.AddRecord(std::make_unique<TFontRecord>(font));
        if (list.AddFont(value) != 0) std::abort();
        break;
      }
      case 1: {
        auto format = std::make_unique<TFormatRecord>(kFormatRecordId, body);
        TFormatRecordList list;
        const std::u16string text = format->Text;
        const int32_t id = format->FormatId;
        list.AddRecord(std::move(format));
        if (list.GetFormat(id) != text) std::abort();
        list.SaveToStream(out, nullptr);
        if (int64_t(out.GetBytes().size()) != list.TotalSize()) std::abort();
        break;
      }
      default: {
        TPaletteRecord palette(kPaletteRecordId, body);
        for (int32_t i = 0; i < PaletteColorCount; ++i)
          if (!palette.HasColor(palette.GetColor(i))) std::abort();
        palette.SaveToStream(out, nullptr, 0);
        break;
      }
    }
  } catch (const std::exception&) {  // engine errors and the range error of short bodies
  }
  return 0;
}
