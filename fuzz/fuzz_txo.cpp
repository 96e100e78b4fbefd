// A TXO record with the CONTINUE records after it, of any bytes: the text object reads its text and
// runs (and hands back drawing data after them), writes what it keeps with the size it reports,
// and the written records read again into an object with the same text that writes the same bytes.
// A replaced text is written and read back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <span>

#include "XlsAdapter/drawing/TXO.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

using namespace Vexilo;

namespace {

bool Load(TTXO& txo, std::span<const uint8_t> stream) {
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

TBytes Save(const TTXO& txo) {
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
  try {
    if (!Load(txo, {data, size})) return 0;
    written = Save(txo);
  } catch (const std::exception&) {  // damaged records: an engine error
    return 0;
  }
  try {
    TTXO again;
    if (!Load(again, written) || Save(again) != written || again.GetText() != txo.GetText()) std::abort();
    const std::u16string text = txo.GetText() + u"\u0100";
    again.SetText(text);
    TTXO replaced;
    if (!Load(replaced, Save(again)) || replaced.GetText() != text) std::abort();
  } catch (const std::exception&) {
    std::abort();
  }
  return 0;
}
