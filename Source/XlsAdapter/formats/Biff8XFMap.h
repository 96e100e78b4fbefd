#pragma once
// Where each XF of a binary file went while it loaded: the file keeps style and cell XFs in one
// numbered sequence, the workbook in two lists.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Vexilo {

class TBorderList;
class TPatternList;
class TXFRecord;
class TXFRecordList;

struct TBiff8XFPos {
  int32_t Index = 0;              // position in its list
  TXFRecordList* List = nullptr;  // not owned
  bool IsStyle = false;
};

class TBiff8XFMap {
 public:
  TBiff8XFMap(TXFRecordList& styleXFs, TXFRecordList& cellXFs) : styleXFs_(styleXFs), cellXFs_(cellXFs) {}
  // A map that also reads XF bodies: their borders and fills go into the workbook's lists.
  TBiff8XFMap(TXFRecordList& styleXFs, TXFRecordList& cellXFs, TPatternList& fills, TBorderList& borders)
      : styleXFs_(styleXFs), cellXFs_(cellXFs), fills_(&fills), borders_(&borders) {}

  // An XF read from a BIFF8 body through this map; nullptr when the map has no border and fill
  // lists to read into.
  std::unique_ptr<TXFRecord> ReadXF(int32_t id, std::span<const uint8_t> body) const;

  // The next XF of the file, in file order: appended to its list (duplicates are kept).
  void AddXF(std::unique_ptr<TXFRecord> record);
  // 0 for file index 0, negative or unknown indexes and for style XFs.
  int32_t GetCellXF(int32_t fileIndex) const;
  // 0 for negative or unknown indexes and for cell XFs.
  int32_t GetStyleXF(int32_t fileIndex) const;
  // The position in whichever list holds the file XF; 0 and false when unknown.
  int32_t GetXF(int32_t fileIndex, bool& isStyle) const;
  int32_t Count() const;
  int32_t PositionCount() const { return int32_t(positions_.size()); }
  const TBiff8XFPos& Position(int32_t fileIndex) const { return positions_.at(size_t(fileIndex)); }

 private:
  TXFRecordList& styleXFs_;
  TXFRecordList& cellXFs_;
  TPatternList* fills_ = nullptr;
  TBorderList* borders_ = nullptr;
  std::vector<TBiff8XFPos> positions_;
};

}  // namespace Vexilo
