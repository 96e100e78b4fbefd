#pragma once
// The table styles of a binary workbook: TABLESTYLES (0x088E: how many styles, the default table and
// pivot styles), TABLESTYLE (0x088F: one style) and TABLESTYLEELEMENT (0x0890: one part of a style
// and its DXF), kept as read and written back unchanged, in order, where the globals write their
// list. The list also keeps a package's tableStyles element as read, for the styles part.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

constexpr int32_t kTableStylesRecordId = 0x088E;
constexpr int32_t kTableStyleRecordId = 0x088F;
constexpr int32_t kTableStyleElementRecordId = 0x0890;

template <int32_t RecordId>
class TTableStyleRecordOf final : public TxBaseRecord {
 public:
  TTableStyleRecordOf(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TTableStyleRecordOf>(*this); }
  // Joins the globals' table-style list.
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
};

using TTableStylesRecord = TTableStyleRecordOf<kTableStylesRecordId>;
using TTableStyleRecord = TTableStyleRecordOf<kTableStyleRecordId>;
using TTableStyleElementRecord = TTableStyleRecordOf<kTableStyleElementRecordId>;

class TTableStyleRecordList : public TMiscRecordList {
 public:
  std::vector<std::u16string> XlsxTableStyles;  // a package's tableStyles element, as read
};

}  // namespace Vexilo
