#pragma once
// The split points of one write of a drawing: where each BIFF record of at most 8224 data bytes
// starts, with its id and size, so that the writer streams every escher record once and opens a new
// BIFF record (header and prefix) exactly where the split pass said.

#include <cstdint>
#include <span>
#include <vector>

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

class IDataStream;
class TSaveData;
struct TEscherSplitState;

constexpr int64_t kMaxBiffRecordData = 8224;

struct TRBreak {
  int32_t Id;         // BIFF id of the record that starts here; 0 for the closing point
  int64_t Size;       // data size of the record that ends here, prefix included
  int64_t AccumSize;  // Size summed over this and all earlier points
};

class TBreakList {
 public:
  // The prefix opens the first record's data (empty except for header/footer pictures).
  TBreakList(TBytes prefix, int64_t streamPosition);

  void Add(int32_t id, int64_t size);
  int64_t GetNextBreakPosition() const;
  // Client data written between escher records moves every later split point.
  void AddStreamOffset(int64_t count) { startPos_ += count; }
  void Advance() { ++current_; }
  int32_t GetCurrentId() const;
  int64_t GetNextSize() const;
  const TBytes& GetPrefix() const { return current_ == 0 ? prefix_ : continuePrefix_; }
  int32_t GetPrefixLength() const { return int32_t(prefix_.size()); }
  int32_t Count() const { return int32_t(breaks_.size()); }
  const TRBreak& Item(int32_t index) const { return breaks_.at(size_t(index)); }

 private:
  int64_t startPos_;
  int32_t current_ = 0;
  TBytes prefix_;
  TBytes continuePrefix_;  // the prefix with its continued flag (byte 12 = 6) when it has one
  std::vector<TRBreak> breaks_;
};

// Adds count bytes of escher data to the record being filled, closing full records of exactly
// 8224 bytes (prefix included) as it goes.
void AddSplitSize(TEscherSplitState& split, int64_t count);
// Opens the next BIFF record when the stream has reached its split point (XlsErr 0 when it passed it).
void WriteBreakIfNeeded(IDataStream& stream, TBreakList& breaks);
void WriteContinueHeader(IDataStream& stream, TBreakList& breaks);
// Writes bytes, opening new BIFF records where the split points fall inside them.
void WriteSplitBytes(IDataStream& stream, TBreakList& breaks, std::span<const uint8_t> bytes);

}  // namespace Vexilo
