/*
 * Holds the BOF and EOF records that frame a section and gives their combined size, the base to
 * which sections add their own records.
 */
#include "XlsAdapter/records/BaseSection.h"

#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

TBaseSection::TBaseSection() = default;
TBaseSection::~TBaseSection() = default;

void TBaseSection::SetBOF(std::unique_ptr<TBOFRecord> record) { bof_ = std::move(record); }
void TBaseSection::SetEOF(std::unique_ptr<TEOFRecord> record) { eof_ = std::move(record); }

int64_t TBaseSection::TotalSize(TEncryptionData*, bool) const {
  if (!bof_ || !eof_) RaiseXlsError(XlsErr::SectionNotLoaded);
  return bof_->TotalSize() + eof_->TotalSize();
}

int64_t TBaseSection::TotalRangeSize(int32_t, const TXlsCellRange&, bool sorted,
                                     TEncryptionData* encryptionData) const {
  // The qualified name bypasses virtual dispatch: a derived TotalSize would count the whole
  // section instead of the frame alone.
  return TBaseSection::TotalSize(encryptionData, sorted);
}

}  // namespace Vexilo
