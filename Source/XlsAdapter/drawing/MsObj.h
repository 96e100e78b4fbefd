#pragma once
// The client data of a drawing object: the OBJ record (0x5D) that follows the shape's client data,
// read into its sub-records (TObjRecord), and what the record brings along: an embedded chart's
// sub-stream (BOF ... EOF), read into a chart section, or a picture's IMDATA records, kept as read.
// A CONTINUE record after the OBJ (or after the chart's EOF) carries the drawing's own data again:
// the drawing takes it back.

#include <cstdint>
#include <memory>
#include <string>

#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/EmbeddedChart.h"
#include "XlsAdapter/drawing/ObjRecord.h"
#include "XlsAdapter/records/BaseRecordList.h"

namespace Vexilo {

class IFormulaParsingWorkbook;
class IFormulaTextGlobals;
class TBaseImageProperties;
class TCellAddress;
class TExcelFile;
class TParsedTokenList;
struct TCellAddressRange;
struct TComboBoxProperties;
struct TSpinProperties;

constexpr int32_t kObjRecordId = 0x005D;
constexpr int32_t kObjTypeChart = 5;
constexpr int32_t kObjTypeButton = 7;
constexpr int32_t kObjTypeCheckBox = 11;
constexpr int32_t kObjTypeRadioButton = 12;
constexpr int32_t kObjTypeLabel = 14;
constexpr int32_t kObjTypeSpinner = 16;
constexpr int32_t kObjTypeScrollBar = 17;
constexpr int32_t kObjTypeListBox = 18;
constexpr int32_t kObjTypeGroupBox = 19;
constexpr int32_t kObjTypeComboBox = 20;
constexpr int32_t kObjTypeComment = 25;

// The kinds of object whose OBJ record a new object starts from.
enum class TObjTemplate {
  Picture, Shape, Chart, Group, Note, AutoFilter, ComboBox, ListBox, CheckBox, RadioButton, GroupBox, Button, Label, Spinner,
  ScrollBar
};

class TMsObj final : public TBaseClientData {
 public:
  TMsObj() = default;
  TMsObj(const TMsObj& other);
  // The OBJ of a new object of the kind, with the next object id. Given properties, its flags are
  // theirs: locked, default size, published, print and disabled, and with withAutoFlags automatic
  // fill and line; else the kind's own.
  static std::unique_ptr<TMsObj> Create(TObjTemplate kind, int32_t& maxObjId,
                                        const TBaseImageProperties* properties = nullptr, bool withAutoFlags = false);
  // The OBJ of a new comment box (a note with the box's GUID), with the next object id.
  static std::unique_ptr<TMsObj> CreateNote(int32_t& maxObjId) { return Create(TObjTemplate::Note, maxObjId); }

  int32_t GetId() const override;
  void SetId(int32_t id) override;
  void ArrangeId(int32_t& maxObjId) override;
  std::unique_ptr<TBaseClientData> CopyTo(const TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TBaseClientData> CopyToDrawing(const TEscherCopyTarget& target) const override;
  void Clear() override;
  // XlsErr 4 for sub-records or formulas that run past their room, and for a chart's OBJ that no
  // BOF follows. Without a source of chart sections a chart's sub-stream is kept as records.
  void LoadFromStream(TBaseRecordLoader& loader, IEmbeddedChartSource* charts, std::unique_ptr<TxBaseRecord> first) override;
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  int64_t TotalSize() const override;
  int32_t GetClientKind() const override { return 2; }
  bool HasChartDef() const override { return GetObjType() == kObjTypeChart; }
  bool OnlyInPackages() const override { return packageChart_ != nullptr || keptGraphic_ != nullptr; }
  bool HasExternRefs() const override { return obj_ && obj_->HasExternRefs(); }
  std::unique_ptr<TxBaseRecord> TakeFollowingDrawingData() override { return std::move(trailing_); }
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, bool onOwnSheet,
                          const IChangedSheetTest* sheets) override;
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset, bool onOwnSheet,
                        const IChangedSheetTest* sheets) override;
  // A copy laid rows and columns further: its linked cell, input range and macro move as a cell's
  // formula copied that far.
  void ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset, const TSheetInfo* sheetInfo) override;

  // The type of ftCmo; -1 without one.
  int32_t GetObjType() const { return obj_ ? obj_->GetObjType() : -1; }
  // Whether the object runs a macro (ftMacro with a formula).
  bool HasMacroLink() const;
  // Option buttons: whether this one opens its group, and the OBJ id of the next one (ftRboData);
  // false and 0, and nothing set, without ftRboData.
  bool GetFirstInGroup() const;
  void SetFirstInGroup(bool first);
  int32_t GetNextRadioId() const;
  void SetNextRadioId(int32_t id);
  // The sub-record of the linked cell: ftSbsFmla for spinners, scroll bars, lists and drop-downs,
  // ftCblsFmla for the others.
  uint16_t GetLinkFt() const;
  // The formula of the type goes to the target (replacing its own) when this object has one, and
  // leaves this object; without a target it is only deleted here.
  void MoveFormula(uint16_t ft, TMsObj* target);
  TObjRecord* Record() const { return obj_.get(); }
  // Scroll settings of spinners, scroll bars and lists (ftSbs): minimum, maximum, increment, page
  // and width, all 0 without ftSbs. Setting all five 0 changes nothing; a list's minimum and
  // maximum are its items' and stay.
  TSpinProperties GetSpinProperties() const;
  void SetSpinProperties(const TSpinProperties& spin);
  // The current value of ftSbs (0 and nothing without it).
  int32_t GetSpinValue() const;
  void SetSpinValue(int32_t value);
  // Whether the object has the scroll settings above (a whole ftSbs).
  bool HasSpinProperties() const;
  // The formulas that tie a control to cells: its linked cell (the GetLinkFt sub-record), a list's
  // input range (ftLbsData) and its macro (ftMacro). Empty tokens remove the formula (a list keeps
  // ftLbsData with an empty formula). Reading gives an empty address or range when the formula is
  // missing or is no reference; a 3-D reference names its sheet (through the workbook's
  // EXTERNSHEET entries), a plain one none.
  TCellAddress GetLinkedCell(TExcelFile& file) const;
  void SetLinkedCell(TParsedTokenList tokens);
  TCellAddressRange GetInputRange(TExcelFile& file) const;
  void SetInputRange(TParsedTokenList tokens);
  // The macro's formula text (no "="), empty without one.
  std::u16string GetMacroText(const IFormulaTextGlobals* globals) const;
  void SetMacro(TParsedTokenList tokens);
  // A linked cell or an input range as the formula of one reference: 3-D (its sheet through the
  // workbook's EXTERNSHEET entries) when the address names a sheet; row and column 0-based, the
  // "$" marks kept. An input range whose corners name two sheets is XlsErr 82.
  static TParsedTokenList CellAddressToTokens(IFormulaParsingWorkbook& workbook, const TCellAddress& cell);
  static TParsedTokenList CellRangeToTokens(IFormulaParsingWorkbook& workbook, const TCellAddressRange& range);
  // The list settings of list and combo boxes (ftLbsData): lines shown when dropped down, the
  // selected item and the selection type; nothing without ftLbsData. The input range is a formula
  // of its own (SetFormula).
  void SetComboBoxProperties(const TComboBoxProperties& combo);
  // The lines shown, selected item and selection type read back (the input range stays); false,
  // leaving them, without ftLbsData.
  bool GetComboBoxProperties(TComboBoxProperties& combo) const;
  // The records kept after the OBJ: IMDATA, or a chart's sub-stream read without a chart source.
  const TMiscRecordList& FollowingRecords() const { return following_; }
  // The chart section of a chart object; nullptr for other objects.
  IEmbeddedChart* GetChart() const { return chart_.get(); }
  // The chart part of a chart object read from a package; nullptr for other objects.
  IPackageChart* GetPackageChart() const { return packageChart_.get(); }
  void SetPackageChart(std::shared_ptr<IPackageChart> chart) { packageChart_ = std::move(chart); }
  // The graphic of a package's graphic frame that shows no chart; nullptr for other objects.
  const TKeptGraphicFrame* GetKeptGraphic() const { return keptGraphic_.get(); }
  void SetKeptGraphic(std::shared_ptr<const TKeptGraphicFrame> graphic) { keptGraphic_ = std::move(graphic); }

 private:
  std::unique_ptr<TObjRecord> obj_;
  TMiscRecordList following_;
  std::unique_ptr<IEmbeddedChart> chart_;
  std::shared_ptr<IPackageChart> packageChart_;
  std::shared_ptr<const TKeptGraphicFrame> keptGraphic_;  // shared by copies in one workbook
  std::unique_ptr<TxBaseRecord> trailing_;  // drawing data after the OBJ, until the drawing takes it
};

// Whether an OBJ record kept as bytes runs a macro (a non-empty ftMacro).
bool ObjRecordHasMacroLink(const TxBaseRecord& obj);

// The OBJ data of a shape container: its last client data that holds one; nullptr when none does.
const TMsObj* ShapeObj(const TEscherContainerRecord& shape);

}  // namespace Vexilo
