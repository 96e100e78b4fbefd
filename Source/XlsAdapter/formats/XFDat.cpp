/*
 * Reads half a byte of the body: shift 0 gives the low four bits, 4 the high ones.
 */
#include "XlsAdapter/formats/XFDat.h"

namespace Vexilo {

int32_t TXFDat::GetNibble(int64_t offset, int shift) const {
  if (offset < 0 || offset >= int64_t(data_.size())) RaiseEndOfData(size_t(offset < 0 ? 0 : offset), 1, data_.size());
  return (data_[size_t(offset)] >> shift) & 0xF;
}

}  // namespace Vexilo
