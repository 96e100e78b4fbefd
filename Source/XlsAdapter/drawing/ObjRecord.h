#pragma once
// The OBJ record (0x5D): a chain of sub-records, each a type (ft) and a size (cb) and its body.
// Sub-records that hold a formula (a macro, a linked cell, an input range, an embedded object's
// link) are read into tokens; every other one is kept as its bytes, so that an object is written
// back as it was read, but for two fields the format fixes: the reserved bytes of ftCmo are zeroed,
// and a list's cbFContinued counts the room left in the record after it.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "XlsAdapter/drawing/ObjFormula.h"
#include "XlsAdapter/records/BaseRecord.h"

namespace Vexilo {

class IChangedSheetTest;
class INameRecordList;
class ISheetCopyTargets;
class TFunctionCache;
struct TXlsCellRange;

// The sub-record types.
enum TObjFt : uint16_t {
  kFtEnd = 0x00, kFtMacro = 0x04, kFtButton = 0x05, kFtGmo = 0x06, kFtCf = 0x07, kFtPioGrbit = 0x08,
  kFtPictFmla = 0x09, kFtCbls = 0x0A, kFtRbo = 0x0B, kFtSbs = 0x0C, kFtNts = 0x0D, kFtSbsFmla = 0x0E,
  kFtGboData = 0x0F, kFtEdoData = 0x10, kFtRboData = 0x11, kFtCblsData = 0x12, kFtLbsData = 0x13,
  kFtCblsFmla = 0x14, kFtCmo = 0x15,
};

// What writing a sub-record needs: the workbook's names for the formulas, and for a list box the
// height of its box in points (negative: not known), which sets the page of its scroll values.
struct TObjSaveContext {
  const INameRecordList* Names = nullptr;
  double ListBoxHeight = -1;
};

class TObjSubrecord {
 public:
  virtual ~TObjSubrecord() = default;
  virtual uint16_t GetFt() const = 0;
  // Appends the sub-record; offset: where it starts inside the record's body.
  virtual void Write(TBytes& out, size_t offset, const TObjSaveContext& context) const = 0;
  virtual int64_t TotalSize() const = 0;
  virtual std::unique_ptr<TObjSubrecord> CopyTo(const TSheetInfo* sheetInfo) const = 0;
  virtual bool HasExternRefs() const = 0;
  // Keeping a formula's references right when cells move: rows and columns inserted (counts of the
  // range's size, negative for deleted ones), a moved range; onOwnSheet: the cells of the object's
  // own sheet changed (else only 3-D references to the changed sheet, which sheets tells, follow).
  // A copy of the object laid rows and columns further: its references move with it. Only formulas
  // have references.
  virtual void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, bool onOwnSheet,
                                  const IChangedSheetTest* sheets) {
    (void)range, (void)rowCount, (void)colCount, (void)onOwnSheet, (void)sheets;
  }
  virtual void ArrangeMoveRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset, bool onOwnSheet,
                                const IChangedSheetTest* sheets) {
    (void)range, (void)rowOffset, (void)colOffset, (void)onOwnSheet, (void)sheets;
  }
  virtual void ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset) { (void)rowOffset, (void)colOffset; }
  // The record copied with its sheet: 3-D references and names point where the copy's do.
  virtual void UpdateSheetReferences(ISheetCopyTargets& targets) { (void)targets; }
};

// A sub-record kept as its bytes, ft and cb included. Words are addressed from the ft field; a word
// outside the bytes is a range error.
class TxObjSubrecord final : public TObjSubrecord {
 public:
  explicit TxObjSubrecord(TBytes data) : data_(std::move(data)) {}

  uint16_t GetFt() const override { return data_.size() >= 2 ? GetUInt16At(data_, 0) : 0; }
  void Write(TBytes& out, size_t offset, const TObjSaveContext& context) const override;
  int64_t TotalSize() const override { return int64_t(data_.size()); }
  std::unique_ptr<TObjSubrecord> CopyTo(const TSheetInfo*) const override {
    return std::make_unique<TxObjSubrecord>(data_);
  }
  bool HasExternRefs() const override { return false; }

  const TBytes& Data() const { return data_; }
  uint16_t GetWord(size_t offset) const { return GetUInt16At(data_, offset); }
  void SetWord(size_t offset, uint16_t value) { PutUInt16At(data_, offset, value); }
  void SetWordBits(size_t offset, uint16_t mask, bool on);

 private:
  TBytes data_;
};

// A sub-record with a formula: its type, the word kept before the formula (ftPictFmla's cb,
// ftLbsData's cbFContinued; none for the others), the formula, and the bytes after it (for
// ftLbsData everything up to the end of the record). Words are addressed from the end of the formula.
class TFmlaObjSubrecord final : public TObjSubrecord {
 public:
  TFmlaObjSubrecord(uint16_t ft, TBytes header, TObjFormula formula, TBytes trailing)
      : ft_(ft), header_(std::move(header)), formula_(std::move(formula)), trailing_(std::move(trailing)) {}

  uint16_t GetFt() const override { return ft_; }
  void Write(TBytes& out, size_t offset, const TObjSaveContext& context) const override;
  int64_t TotalSize() const override;
  std::unique_ptr<TObjSubrecord> CopyTo(const TSheetInfo* sheetInfo) const override;
  bool HasExternRefs() const override;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, bool onOwnSheet,
                          const IChangedSheetTest* sheets) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset, bool onOwnSheet,
                        const IChangedSheetTest* sheets) override;
  void ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset) override;
  void UpdateSheetReferences(ISheetCopyTargets& targets) override;

  TObjFormula& Formula() { return formula_; }
  const TObjFormula& Formula() const { return formula_; }
  const TBytes& Trailing() const { return trailing_; }
  bool IsEmpty() const { return header_.empty() && trailing_.empty(); }
  uint16_t GetWord(size_t offset) const { return GetUInt16At(trailing_, offset); }
  void SetWord(size_t offset, uint16_t value) { PutUInt16At(trailing_, offset, value); }
  void SetWordBits(size_t offset, uint16_t mask, bool on);

 private:
  uint16_t ft_;
  TBytes header_;
  TObjFormula formula_;
  TBytes trailing_;
};

// What a picture formula says of an embedded object whose data the file keeps in a storage of its
// own ("MBD" and the id as 8 hex digits): the class name of the object (empty when the record names
// none) and the storage's id.
struct TEmbeddedObjectInfo {
  std::u16string ClassName;
  uint32_t StorageId = 0;
};

class TObjRecord final : public TBaseRecord {
 public:
  TObjRecord() = default;
  // Splits an OBJ body into its sub-records, in the file's order. XlsErr 4 for a sub-record or a
  // formula that runs past its room. A type met a second time, and a formula whose tokens cannot be
  // read, are kept as bytes.
  TObjRecord(std::span<const uint8_t> body, TFunctionCache* cache, const INameRecordList* names);
  TObjRecord(const TObjRecord& other);  // deep

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TBaseRecord> Clone() const override;
  int32_t GetId() const override { return 0x005D; }
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override { return TotalSizeNoHeaders() + 4; }
  int64_t TotalSizeNoHeaders() const override;
  // The body as written.
  TBytes Body(const TObjSaveContext& context) const;

  int32_t Count() const { return int32_t(subrecords_.size()); }
  const TObjSubrecord& Subrecord(int32_t index) const { return *subrecords_[size_t(index)]; }
  // The first sub-record of the type, or nil.
  TObjSubrecord* GetSubrecord(uint16_t ft) const;
  TxObjSubrecord* GetRawSubrecord(uint16_t ft) const;
  TFmlaObjSubrecord* GetFmlaSubrecord(uint16_t ft) const;
  // Inserts a sub-record of a type not yet present in the record's order (ftCmo first, ftEnd last);
  // an assertion failure for a type that is present.
  void AddSubrecord(std::unique_ptr<TObjSubrecord> subrecord);
  // Replaces the formula of the type's sub-record, or inserts the sub-record with its defaults.
  void SetFormula(uint16_t ft, TParsedTokenList tokens);
  // Removes the type's formula sub-record when it holds nothing else, else empties its formula.
  void DeleteFormula(uint16_t ft);

  // ftCmo's fields: type -1, id 0 and flags 0 without one.
  int32_t GetObjType() const;
  int32_t GetObjId() const;
  void SetObjId(int32_t id);
  int32_t GetCmoFlags() const;
  bool HasPictFmla() const { return GetSubrecord(kFtPictFmla) != nullptr; }
  // The embedded object a picture's formula points to: a picture whose formula is the object's own
  // table token, followed by the storage id, and whose picture flags make it no camera picture, no
  // link and no control. Nothing for any other record.
  std::optional<TEmbeddedObjectInfo> EmbeddedObject() const;
  // Makes a picture's record the embedded object's: picture flags of an embedded object and the
  // picture formula EmbeddedObject reads. The record must have no picture formula yet.
  void SetEmbeddedObject(const TEmbeddedObjectInfo& info);
  // 0 unchecked, 1 checked, 2 mixed (also without ftCblsData). Setting returns whether the stored
  // state changed; any state but 0 and 1 is stored as 2.
  int32_t GetCheckState() const;
  bool SetCheckState(int32_t state);
  bool GetShading3D() const;
  void SetShading3D(bool shading);
  bool IsAutoFilterDropDown() const;
  bool IsSystemDropDown() const;
  bool HasExternRefs() const;
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, bool onOwnSheet = true,
                          const IChangedSheetTest* sheets = nullptr);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset, bool onOwnSheet = true,
                        const IChangedSheetTest* sheets = nullptr);
  void ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset);
  // The record copied with its sheet: the formulas' 3-D references and names point where the copy's do.
  void UpdateSheetReferences(ISheetCopyTargets& targets);

 private:
  void Append(std::unique_ptr<TObjSubrecord> subrecord) { subrecords_.push_back(std::move(subrecord)); }
  int32_t IndexOf(uint16_t ft) const;

  std::vector<std::unique_ptr<TObjSubrecord>> subrecords_;
};

}  // namespace Vexilo
