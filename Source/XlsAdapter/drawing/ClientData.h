#pragma once
// The client atoms of a sheet drawing (client data 0xF011, client text box 0xF00D): in the file each
// is followed by a BIFF record of its own (OBJ, or TXO with its text), which the atom keeps as its
// client data and writes right after itself, between two MSODRAWING records.

#include <cstdint>
#include <memory>

#include "XlsAdapter/drawing/EscherRecord.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

class IChangedSheetTest;
class IEmbeddedChartSource;
class TBaseRecordLoader;
class TDeletedRanges;
struct TXlsCellRange;

// What an OBJ or TXO record (and what it brings along) becomes.
class TBaseClientData {
 public:
  virtual ~TBaseClientData() = default;

  virtual int32_t GetId() const { return 0; }
  virtual void SetId(int32_t id) { (void)id; }
  virtual std::unique_ptr<TBaseClientData> CopyTo(const TSheetInfo* sheetInfo) const = 0;
  // The copy for a client atom copied into the target's drawing: data holding drawing records of
  // its own (a package chart's user shapes) puts their copies into the target's caches.
  virtual std::unique_ptr<TBaseClientData> CopyToDrawing(const TEscherCopyTarget& target) const {
    return CopyTo(target.SheetInfo);
  }
  // Takes the next object id from the running counter.
  virtual void ArrangeId(int32_t& maxObjId) { (void)maxObjId; }
  virtual void Clear() = 0;
  // Reads the data from the first record and, through the loader, the records that belong to it
  // (charts: the sub-stream after a chart's OBJ, as a section the source makes).
  virtual void LoadFromStream(TBaseRecordLoader& loader, IEmbeddedChartSource* charts,
                              std::unique_ptr<TxBaseRecord> first) = 0;
  virtual void SaveToStream(IDataStream& stream, TSaveData* saveData) const = 0;
  // Bytes SaveToStream writes, BIFF headers included.
  virtual int64_t TotalSize() const = 0;
  virtual bool HasExternRefs() const { return false; }
  virtual int32_t GetClientKind() const { return 0; }
  virtual bool HasChartDef() const { return false; }
  // Data a binary file cannot hold (a chart object's package chart): its shape is left out there.
  virtual bool OnlyInPackages() const { return false; }
  // Records read with the data that hold the drawing's own bytes again (the CONTINUE records after
  // a text's runs); nil when there are none. The drawing loads on from them.
  virtual std::unique_ptr<TxBaseRecord> TakeFollowingDrawingData() { return nullptr; }

  // Keeping the references of the data's formulas right: a copy offset by rows and columns;
  // rows and columns inserted (counts of the range's size, negative for deleted ones); a moved
  // range (onOwnSheet: on the drawing's own sheet; else only 3-D references to the changed sheet,
  // which sheets tells, follow); a copied sheet; deleted names.
  virtual void ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset, const TSheetInfo* sheetInfo) {
    (void)rowOffset, (void)colOffset, (void)sheetInfo;
  }
  virtual void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, bool onOwnSheet,
                                  const IChangedSheetTest* sheets) {
    (void)range, (void)rowCount, (void)colCount, (void)onOwnSheet, (void)sheets;
  }
  virtual void ArrangeMoveRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset, bool onOwnSheet,
                                const IChangedSheetTest* sheets) {
    (void)range, (void)rowOffset, (void)colOffset, (void)onOwnSheet, (void)sheets;
  }
  virtual void ArrangeCopySheet(const TSheetInfo* sheetInfo) { (void)sheetInfo; }
  virtual void ArrangeDeletedNames(const TDeletedRanges& deleted) { (void)deleted; }

  static std::unique_ptr<TBaseClientData> CopyTo(const TBaseClientData* data, const TSheetInfo* sheetInfo) {
    return data ? data->CopyTo(sheetInfo) : nullptr;
  }
};

class TEscherClientDataRecord : public TEscherDataRecord {
 public:
  TEscherClientDataRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                          TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache);
  ~TEscherClientDataRecord() override;

  TBaseClientData* ClientData() const { return clientData_.get(); }

  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  std::unique_ptr<TEscherRecord> Clone() const override;
  bool HasExternRefs() const override { return clientData_ && clientData_->HasExternRefs(); }
  void SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const override;
  void SplitRecords(TEscherSplitState& split) const override;
  bool WaitingClientData(int32_t& kind) const override;
  void AssignClientData(std::unique_ptr<TBaseClientData> data) override;
  // The client data's reference upkeep (nothing without client data).
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, bool onOwnSheet,
                          const IChangedSheetTest* sheets);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset, bool onOwnSheet,
                        const IChangedSheetTest* sheets);

 protected:
  TEscherClientDataRecord(const TEscherClientDataRecord& other);
  virtual int32_t ClientKind() const { return 2; }  // an OBJ record follows

 private:
  std::unique_ptr<TBaseClientData> clientData_;
};

// The same for a text box: a TXO record follows.
class TEscherClientTextBoxRecord final : public TEscherClientDataRecord {
 public:
  using TEscherClientDataRecord::TEscherClientDataRecord;
  std::unique_ptr<TEscherRecord> Clone() const override;

 protected:
  int32_t ClientKind() const override { return 3; }
};

}  // namespace Vexilo
