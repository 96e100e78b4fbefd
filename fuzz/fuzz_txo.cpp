// A TXO record with the CONTINUE records after it, of any bytes: the text object reads its text and
// runs (and hands back drawing data after them), writes what it keeps with the size it reports,
// and the written records read again into an object with the same text that writes the same bytes.
// A replaced text is written and read back whole; so is the text read with its runs, with every
// run it had.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <span>

#include "CleanRefusal.h"
#include "Core/cells/FontList.h"
#include "Core/cells/VxlFont.h"
#include "XlsAdapter/drawing/TXO.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

using namespace Vexilo;

namespace {

bool LoadTxo(TTXO& txo, std::span<const uint8_t> stream) {
  TRecordStreamLoader loader(stream, true);
  loader.ReadHeader();
  if (loader.Eof() || loader.Header.Id() != kTXORecordId) return false;
  std::unique_ptr<TBaseRecord> first = loader.LoadRecord(false);
  auto* raw = dynamic_cast<TxBaseRecord*>(first.get());
  if (!raw) return false;
  first.release();
  txo.LoadFromStream(loader, nullptr, std::unique_ptr<TxBaseRecord>(raw));
  (void)txo.TakeFollowingDrawingData();
  return true;
}

// A font for every index: the font's size tells its index.
class TIndexFonts final : public IFontList {
 public:
  TVxlFont GetFont(int32_t index) override {
    TVxlFont font = TVxlFont::InitArial();
    font.Size20 = 20 + index;
    return font;
  }
  int32_t AddFont(const TVxlFont& font) override { return font.Size20 - 20; }
};

TBytes SaveTxo(const TTXO& txo) {
  MemOle2 out;
  txo.SaveToStream(out, nullptr);
  TBytes written = out.GetBytes();
  if (int64_t(written.size()) != txo.TotalSize()) std::abort();
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || (data[0] | data[1] << 8) != kTXORecordId) return 0;
  TTXO txo;
  TBytes written;
  bool loaded = false;
  if (!RanOrRefused([&] {
        loaded = LoadTxo(txo, {data, size});
        if (loaded) written = SaveTxo(txo);
      }) ||
      !loaded)
    return 0;  // damaged records: an engine error
  if (!RanOrRefused([&] {
    TTXO again;
    if (!LoadTxo(again, written) || SaveTxo(again) != written || again.GetText() != txo.GetText()) std::abort();
    const std::u16string text = txo.GetText() + u"\u0100";
    again.SetText(text);
    TTXO replaced;
    if (!LoadTxo(replaced, SaveTxo(again)) || replaced.GetText() != text) std::abort();
    TIndexFonts fonts;
    const TRichString rich = txo.GetRichText(fonts);
    again.SetRichText(rich, fonts);
    TTXO rewritten;
    if (!LoadTxo(rewritten, SaveTxo(again))) std::abort();
    const TRichString read = rewritten.GetRichText(fonts);
    if (read.Value != rich.Value) std::abort();
    for (const TRTFRun& run : rich.GetRuns())
      if (std::find(read.GetRuns().begin(), read.GetRuns().end(), run) == read.GetRuns().end()) std::abort();
  })) std::abort();
  return 0;
}
