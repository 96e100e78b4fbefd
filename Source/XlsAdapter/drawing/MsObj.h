#pragma once
// The OBJ record (0x5D) that follows a shape's client data: a list of sub-records (type and size
// words, then the body), the first of which (ftCmo) says the object's type and 16-bit id. The
// record is kept as read and written back unchanged but for the id, which a copied object renews.
// An embedded chart's OBJ brings the chart's sub-stream (BOF ... EOF), and a picture's may bring
// IMDATA records: both are kept with it.

#include <cstdint>
#include <memory>

#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/records/BaseRecordList.h"

namespace Vexilo {

constexpr int32_t kObjRecordId = 0x005D;
constexpr int32_t kObjTypeChart = 5;
constexpr int32_t kObjTypeComment = 25;

class TMsObj final : public TBaseClientData {
 public:
  TMsObj() = default;
  TMsObj(const TMsObj& other);

  int32_t GetId() const override;
  void SetId(int32_t id) override;
  void ArrangeId(int32_t& maxObjId) override;
  std::unique_ptr<TBaseClientData> CopyTo(const TSheetInfo* sheetInfo) const override;
  void Clear() override;
  void LoadFromStream(TBaseRecordLoader& loader, TWorkbookGlobals* globals, std::unique_ptr<TxBaseRecord> first) override;
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  int64_t TotalSize() const override;
  int32_t GetClientKind() const override { return 2; }
  bool HasChartDef() const override { return GetObjType() == kObjTypeChart; }

  // The type of ftCmo; -1 when the record does not start with one.
  int32_t GetObjType() const;
  // Whether the object runs a macro (a non-empty ftMacro).
  bool HasMacroLink() const;
  const TxBaseRecord* Record() const { return obj_.get(); }
  // The records kept after the OBJ: IMDATA, or a chart's sub-stream.
  const TMiscRecordList& FollowingRecords() const { return following_; }

 private:
  std::unique_ptr<TxBaseRecord> obj_;
  TMiscRecordList following_;
};

// Whether an OBJ record's sub-records run a macro (a non-empty ftMacro).
bool ObjRecordHasMacroLink(const TxBaseRecord& obj);

}  // namespace Vexilo
