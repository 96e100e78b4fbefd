#pragma once
// The context of one BIFF8 save, handed to every record writer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Vexilo {

class IColorContext;
class INameRecordList;
class TBaseSection;
class TBorderList;
class TMiscRecordList;

// Bits of TSaveData::DumpFlags: records the deterministic dump leaves out (WRITEACCESS 0x01,
// SELECTION 0x02, WINDOW1 0x04, BOF 0x08).
constexpr uint8_t kDumpLeavesOutBOF = 0x08;

class TSaveData {
 public:
  uint8_t ErrorActions = 0;             // bit 0: too many page breaks is an error
  IColorContext* Workbook = nullptr;    // the workbook being saved (its palette and theme)
  TBaseSection* Sheet = nullptr;        // nil while the globals are written
  std::u16string SheetName;             // the name of Sheet, for the reports of what its save cuts
  TBorderList* Borders = nullptr;
  TBaseSection* Globals = nullptr;
  const INameRecordList* Names = nullptr;  // the workbook's defined names (the "_xlfn." names of formulas)
  bool RepeatableOutput = false;        // order-independent output for the deterministic dump
  uint8_t DumpFlags = 0;
  int32_t FileVersion = 0;
  std::vector<int32_t> StyleXFPositions;  // file position of each style XF, filled while the XFs are written
  int32_t ExtraStyleXFs = 0;              // outline style XFs inserted because the workbook had none
  // The table-feature records the save writes for a sheet in place of those it read, built from the
  // sheet's tables before the save by whoever prepared it (a .xls save of the workbook object); a
  // sheet not listed writes its records as read.
  std::vector<std::pair<const TBaseSection*, const TMiscRecordList*>> TableFeatureRecords;

  // The records built for the sheet's tables; nullptr for none.
  const TMiscRecordList* TableFeatureRecordsOf(const TBaseSection* sheet) const {
    for (const auto& [section, records] : TableFeatureRecords)
      if (section == sheet) return records;
    return nullptr;
  }

  // The file index of cell-XF position xf: 0 for a negative one, 15 for position 0 (the default
  // cell XF follows style XF 0 and the fourteen outline styles), else after all the style XFs.
  int32_t CellXFToBiff8(int32_t xf) const {
    if (xf < 0) return 0;
    if (xf == 0) return 15;
    return xf + int32_t(StyleXFPositions.size()) + ExtraStyleXFs;
  }
};

// Binary files hold at most 4000 XFs: XlsErr 72 for an index or count outside 0..4000.
int32_t CheckXFCount(int32_t n);
void ClampXFIndex(int32_t& xf);

}  // namespace Vexilo
