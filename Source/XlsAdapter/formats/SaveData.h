#pragma once
// The context of one BIFF8 save, handed to every record writer.

#include <cstdint>
#include <vector>

namespace Vexilo {

class IColorContext;
class TBaseSection;
class TBorderList;

class TSaveData {
 public:
  uint8_t ErrorActions = 0;             // bit 0: too many page breaks is an error
  IColorContext* Workbook = nullptr;    // the workbook being saved (its palette and theme)
  TBaseSection* Sheet = nullptr;        // nil while the globals are written
  TBorderList* Borders = nullptr;
  TBaseSection* Globals = nullptr;
  bool RepeatableOutput = false;        // order-independent output for the deterministic dump
  uint8_t DumpFlags = 0;
  int32_t FileVersion = 0;
  std::vector<int32_t> StyleXFPositions;  // file position of each style XF, filled while the XFs are written
  int32_t ExtraStyleXFs = 0;              // outline style XFs inserted because the workbook had none
};

}  // namespace Vexilo
