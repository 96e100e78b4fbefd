#pragma once
// A table a .xls save wrote as a binary file's table records, leaving out what of it those records
// have no form for (its sort state, an extension list, a formula or filter criteria of no binary
// form, its part's formats for new rows): one entry per table, the message naming what. Its kind is
// a table's (TableLeftOut), so that a list of what a save left out shows it with the tables; the
// table itself, its cells and formulas were kept.

#include "Core/base/VexiloErrorInfo.h"

namespace Vexilo {

class TTablePartsLeftOut : public TTableLeftOut {
 public:
  using TTableLeftOut::TTableLeftOut;
};

}  // namespace Vexilo
