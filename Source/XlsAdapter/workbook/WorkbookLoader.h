#pragma once
// What the globals' record classes leave for the end of the globals pass of one load.

#include <cstdint>
#include <memory>
#include <vector>

#include "XlsAdapter/formats/XFExtension.h"

namespace Vexilo {

class TBaseRecordLoader;

class TCoreWorkbookLoader {
 public:
  virtual ~TCoreWorkbookLoader() = default;
};

class TWorkbookLoader : public TCoreWorkbookLoader {
 public:
  explicit TWorkbookLoader(TBaseRecordLoader* loader) : Loader(loader) {}

  int32_t XFCRCCount = -1;  // -1 until an XFCRC record was read
  uint32_t XFCRCValue = 0;
  std::vector<std::unique_ptr<TXFExtRecord>> XFExtRecords;  // the XFEXT records read, in file order
  TBaseRecordLoader* Loader;
};

}  // namespace Vexilo
