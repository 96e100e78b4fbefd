#pragma once
// WINDOW1 (0x3D): the application window of a workbook and its sheet tabs, kept as its 18-byte body:
// position and size, options (hidden, minimized, very hidden, scroll bars, sheet tabs, no date
// grouping in auto filters), the active sheet, the first visible tab, the number of selected tabs and
// the tab bar's width ratio. Where the records stand in the workbook globals is the globals' business.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

inline constexpr int32_t kWindow1RecordId = 0x3D;

namespace Window1Options {
constexpr uint16_t Hidden = 0x01;
constexpr uint16_t Minimized = 0x02;
constexpr uint16_t VeryHidden = 0x04;
constexpr uint16_t HorizontalScroll = 0x08;
constexpr uint16_t VerticalScroll = 0x10;
constexpr uint16_t SheetTabs = 0x20;
constexpr uint16_t NoAutoFilterDateGrouping = 0x40;
}  // namespace Window1Options

// Bit 2 of the save's excluded records: the deterministic dump leaves WINDOW1 out.
inline constexpr uint8_t kDumpLeavesOutWindow1 = 0x04;

class TWindow1Record : public TxBaseRecord {
 public:
  // A body shorter than 18 bytes is kept and written as read; its fields cannot be read.
  TWindow1Record(int32_t id, TBytes data);
  static std::unique_ptr<TWindow1Record> CreateNew();

  std::vector<std::u16string> FutureStorage;  // workbookView children of Open XML kept as their XML text

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TWindow1Record>(*this); }
  // A width or height of 0 is written as 1; option bits 8-15 are written as 0.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;

  int32_t GetLeft() const { return static_cast<int16_t>(GetUInt16At(Data, 0)); }
  void SetLeft(int32_t value) { PutUInt16At(Data, 0, static_cast<uint16_t>(value)); }
  int32_t GetTop() const { return static_cast<int16_t>(GetUInt16At(Data, 2)); }
  void SetTop(int32_t value) { PutUInt16At(Data, 2, static_cast<uint16_t>(value)); }
  int32_t GetWidth() const { return std::max<int32_t>(GetUInt16At(Data, 4), 1); }
  void SetWidth(int32_t value) { PutUInt16At(Data, 4, static_cast<uint16_t>(value)); }
  int32_t GetHeight() const { return std::max<int32_t>(GetUInt16At(Data, 6), 1); }
  void SetHeight(int32_t value) { PutUInt16At(Data, 6, static_cast<uint16_t>(value)); }
  int32_t GetOptions() const { return GetUInt16At(Data, 8); }
  void SetOptions(int32_t value) { PutUInt16At(Data, 8, static_cast<uint16_t>(value)); }
  int32_t GetActiveSheet() const { return GetUInt16At(Data, 10); }
  // Also makes the first tab visible and the active sheet the only selected one.
  void SetActiveSheet(int32_t sheet);
  int32_t GetFirstVisibleTab() const { return GetUInt16At(Data, 12); }
  void SetFirstVisibleTab(int32_t value) { PutUInt16At(Data, 12, static_cast<uint16_t>(value)); }
  int32_t GetSelectedTabs() const { return GetUInt16At(Data, 14); }
  int32_t GetTabRatio() const { return GetUInt16At(Data, 16); }
  void SetTabRatio(int32_t value) { PutUInt16At(Data, 16, static_cast<uint16_t>(value)); }
  void AddFutureStorage(std::u16string element) { FutureStorage.push_back(std::move(element)); }

 private:
  TBytes SavedBody() const;
};

}  // namespace Vexilo
