#pragma once
// The context of a copy, insertion, deletion or move that touches several sheets or two workbooks.

#include <cstdint>

namespace Vexilo {

class IColorContext;
class TFontRecordList;
class TFormatRecordList;
class TKeptPartStore;
class TSheet;
class TWorkbookGlobals;

// Identifies one copy operation: records copied in it remember the stamp with their copy, so that a
// later member of the same operation finds the copy of its parent (and an older copy is not taken
// for one of this operation).
struct TObjectStamp {
  int64_t Counter = 0;
  int32_t Generation = 0;
  bool operator==(const TObjectStamp&) const = default;
};

class TCoreSheetInfo {
 public:
  virtual ~TCoreSheetInfo() = default;
};

class TSheetInfo : public TCoreSheetInfo {
 public:
  int32_t SheetIndex = -1;   // where the operation happens (for a sheet copy, the new sheet)
  int32_t SourceIndex = -1;  // the source sheet; while the other sheets adapt, the sheet adapting
  int32_t DestIndex = -1;    // the destination sheet; while the other sheets adapt, the sheet adapting
  TSheet* SourceSheet = nullptr;
  TSheet* DestSheet = nullptr;
  TWorkbookGlobals* SourceGlobals = nullptr;
  TWorkbookGlobals* DestGlobals = nullptr;
  // The palettes of the two workbooks, for records that name palette entries: set where a copy
  // crosses workbooks (both the same, or nil, otherwise).
  IColorContext* SourceColors = nullptr;
  IColorContext* DestColors = nullptr;
  // The fonts and number formats of the two workbooks, for records that name them by index (a
  // chart's fonts and formats): set where a copy crosses workbooks, nil otherwise.
  TFontRecordList* SourceFonts = nullptr;
  TFontRecordList* DestFonts = nullptr;
  TFormatRecordList* SourceFormats = nullptr;
  TFormatRecordList* DestFormats = nullptr;
  // The package parts the destination workbook keeps, for objects whose package parts go with their
  // copy: set where a copy crosses workbooks, nil otherwise.
  TKeptPartStore* DestKeptParts = nullptr;
  uint8_t CopyOptions = 0;
  const void* CopySource = nullptr;  // the interface's description of copied cells, nil otherwise
  TObjectStamp ObjectStamp;          // of the copy operation this context describes

  TObjectStamp GetObjectStamp() const { return ObjectStamp; }
  void SetObjectStamp(TObjectStamp stamp) { ObjectStamp = stamp; }
  // A stamp no operation had before (the counter is shared by every workbook of the process).
  void NextObjectStamp();
  void NewObjectStampGeneration();
};

}  // namespace Vexilo
