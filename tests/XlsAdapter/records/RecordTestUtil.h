#pragma once
// Small helpers shared by the record tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "XlsAdapter/biff/MemOle2.h"
#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/XlsErrors.h"

namespace Vexilo::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes Written(const TBaseRecord& record) {
  MemOle2 stream;
  record.SaveToStream(stream, nullptr, 0);
  return stream.GetBytes();
}

// The XlsErr code the action raises, or -1 when it raises none.
inline int32_t XlsErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EVexiloXlsAdapterException& e) {
    return e.ErrorCode();
  }
  return -1;
}

}  // namespace Vexilo::testing
