// FONT, FORMAT, PALETTE, XF, STYLE and STYLEEXT bodies of any bytes: the first byte picks the record, the rest is the body.
// A record that loads writes itself back in its computed size and reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/PaletteRecord.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/formats/StyleRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/formats/XFExtension.h"
#include "XlsAdapter/formats/XFRecordList.h"

using namespace Vexilo;

// Turns one input into one formatting record and checks it against the engine's own lists: the
// remainder of the first byte by 7 selects the branch, and a fresh output stream and fresh lists
// are built inside it, so nothing carries over between inputs. Most branches compare the bytes
// written with the size the record or list reports, or look an added entry up again. A mismatch
// aborts, while a body the engine refuses ends the run normally.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // A one-byte input gives an empty body, so the record constructors also meet zero bytes.
  TBytes body(data + 1, data + size);
  // std::abort is not an exception, so a failed comparison inside the lambda ends the process and
  // cannot pass for a refusal.
  RanOrRefused([&] {
    MemOle2 out;
    // Remainder 2 has no case of its own and falls to the palette branch: a first byte of 9 gives
    // 9 % 7 = 2.
    switch (data[0] % 7) {
      case 0: {
        TFontRecord font(kFontRecordId, body);
        font.SaveToStream(out, nullptr, 0);
        const TBytes saved = out.GetBytes();
        if (int64_t(saved.size()) != font.TotalSize()) std::abort();
        // The saved bytes start with the 4-byte record header (id and length), which the
        // constructor takes separately from the body.
        const TBytes written(saved.begin() + 4, saved.end());
        if (!TFontRecord(kFontRecordId, written).Equals(font)) std::abort();
        TFontRecordList list;
        const TVxlFont value = font.GetFont();
        list.AddRecord(std::make_unique<TFontRecord>(font));
        // The list holds just this font, so adding its value again must find index 0; another
        // index would mean the font no longer matches itself.
        if (list.AddFont(value) != 0) std::abort();
        break;
      }
      case 1: {
        auto format = std::make_unique<TFormatRecord>(kFormatRecordId, body);
        TFormatRecordList list;
        // Text and id are copied first because the move into the list leaves the pointer null.
        const std::u16string text = format->Text;
        const int32_t id = format->FormatId;
        list.AddRecord(std::move(format));
        if (list.GetFormat(id) != text) std::abort();
        list.SaveToStream(out, nullptr);
        if (int64_t(out.GetBytes().size()) != list.TotalSize()) std::abort();
        break;
      }
      case 3: {
        // An XF body writes back to 20 bytes that read as the same XF.
        TBorderList borders;
        TPatternList fills;
        fills.EnsureDefaultFills();
        const TXFRecord xf(kXFRecordId, body, nullptr, fills, borders);
        // 4096 entries cover each value of the 12-bit parent index in a BIFF8 XF.
        const std::vector<int32_t> parents(4096, 0);
        TBytes written = xf.GetBiff8Body(nullptr, borders, fills, xf.IsStyle() ? nullptr : &parents, false);
        if (written.size() != 20) std::abort();
        const TXFRecord again(kXFRecordId, written, nullptr, fills, borders);
        // A cell XF must keep its font index; for a style XF the test is that it still reads as a
        // style.
        if (!xf.IsStyle() ? again.Values().FontIndex != xf.Values().FontIndex : !again.IsStyle()) std::abort();
        break;
      }
      case 4: {
        TStyleRecordList styles;
        auto style = std::make_unique<TStyleRecord>(kStyleRecordId, body);
        const std::u16string name = style->Name;
        // The check below finds the style by its name, so a record without one stops here.
        if (name.empty()) break;
        styles.Add(std::move(style));
        if (!styles.HasStyle(name)) std::abort();
        TSaveData save;
        save.StyleXFPositions.assign(4096, 1);
        styles.SaveToStream(out, &save, 0);
        if (int64_t(out.GetBytes().size()) != styles.TotalSize()) std::abort();
        break;
      }
      case 6: {
        // An XFEXT applied to a plain XF, then the XF's extension written again.
        TFontRecordList fonts;
        fonts.AddRecord(TFontRecord::CreateFromFont(TVxlFont::InitArial()));
        TFormatRecordList formats;
        TBorderList borders;
        TVxlBorders none;
        none.InitDefault();
        borders.Add(none);
        TPatternList fills;
        fills.EnsureDefaultFills();
        TStyleRecordList styles;
        TXFRecordList styleXFs, cellXFs;
        TFormatTables tables{fonts, formats, borders, fills, styles, styleXFs, cellXFs};
        TXFRecord xf{TXFValues()};
        ApplyXFExt(xf, TXFExtRecord(kXFExtRecordId, body), tables, nullptr);
        WriteXFExt(xf, 15, out, tables);
        int32_t count = 0;
        const int32_t size = XFExtSize(xf, tables, count);
        // XFExtSize leaves out the 4-byte record header: a size of 40 means 44 bytes in the
        // stream. With size 0 nothing is compared.
        if (size != 0 && int64_t(out.GetBytes().size()) != size + 4) std::abort();
        break;
      }
      case 5: {
        TStyleRecordList styles;
        styles.SetStyle(u"Normal", 0);
        // Nothing is compared here; the branch passes if the call returns or is refused.
        styles.ApplyStyleEx(TStyleExRecord(kStyleExRecordId, body));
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
  });  // engine errors and the range error of short bodies
  return 0;
}
