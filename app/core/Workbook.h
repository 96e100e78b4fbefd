#pragma once
// The viewer's view of a workbook: the calls the viewer and its translation job make on the engine's
// workbook object. Sheets, rows and columns are numbered from 1. An adapter over the engine's
// workbook object implements it; tests implement it with a double.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/base/VexiloException.h"

namespace Tabrovik {

// Raised by Save when the target file cannot be created (it exists, or the folder refuses it).
class ECreateFileError : public Vexilo::EVexiloException {
 public:
  using Vexilo::EVexiloException::EVexiloException;
};

// Raised by Open when the file is one the user must be told about in other words than "not a
// workbook": it cannot be read at all, it is empty, or it is an encrypted workbook.
class EOpenFileError : public Vexilo::EVexiloException {
 public:
  enum class TReason { Unreadable, Empty, PasswordProtected, EncryptionNotSupported };
  EOpenFileError(TReason reason, std::u16string message)
      : Vexilo::EVexiloException(std::move(message)), reason_(reason) {}
  TReason Reason() const noexcept { return reason_; }

 private:
  TReason reason_;
};

// A block of merged cells, 1-based and inclusive.
struct TCellBlock {
  int32_t Top = 0;
  int32_t Left = 0;
  int32_t Bottom = 0;
  int32_t Right = 0;
  bool operator==(const TCellBlock&) const = default;
};

// What a cell shows and what decides how it fits its column: a text is cut at the cell's edge, a
// number in the general format shows as many digits as fit, and any other number or date that does
// not fit shows "#" filling the cell.
enum class TCellTextKind { Text, GeneralNumber, FormattedNumber };

struct TCellDisplay {
  std::u16string Text;  // the value rendered with its number format, without formatting runs
  TCellTextKind Kind = TCellTextKind::Text;
  double Number = 0;             // the number shown, for a number
  char16_t DecimalSeparator = u'.';  // of the general text
  // The index in Text of the character that the number format repeats to fill the cell's width
  // (written there once); -1 when the format fills nothing.
  int32_t FillAt = -1;
};

// Texts for cells of the active sheet by (row, column).
using TCellTexts = std::map<std::pair<int32_t, int32_t>, std::u16string>;

class IWorkbook {
 public:
  virtual ~IWorkbook() = default;

  // Opens a workbook file, detecting its format.
  virtual void Open(const std::u16string& fileName) = 0;
  // Saves in the format of the file extension; never overwrites an existing file.
  virtual void Save(const std::u16string& fileName) = 0;
  // What the last save left out of its file, one line each (its sheet and object, then what was left out); empty
  // when it kept everything.
  virtual std::vector<std::u16string> LastSaveLosses() = 0;
  // The lines LastSaveLosses would give after a save as fileName made once the texts were set as
  // SetCellValueKeepFormat sets them. No file is written, and the workbook stays as it is.
  virtual std::vector<std::u16string> LossesOfSaveWith(const std::u16string& fileName, const TCellTexts& texts) = 0;

  virtual int32_t GetSheetCount() = 0;
  virtual std::u16string GetSheetName(int32_t sheet) = 0;
  virtual int32_t GetActiveSheet() = 0;
  virtual void SetActiveSheet(int32_t sheet) = 0;

  // Counts of the active sheet.
  virtual int32_t GetRowCount() = 0;
  virtual int32_t GetColCount() = 0;
  // The stored cells of a row: how many, and the column of the index-th one (ascending; blank
  // formatted cells included). 0 for a row or index that holds no cell.
  virtual int32_t GetColCountInRow(int32_t row) = 0;
  virtual int32_t GetColFromIndex(int32_t row, int32_t index) = 0;

  // The cell's value rendered with its number format, without formatting runs, and its kind.
  virtual TCellDisplay GetCellDisplay(int32_t row, int32_t col) = 0;
  // The cell's value as plain text without number formatting (a formula gives its last result).
  virtual std::u16string GetCellValueText(int32_t row, int32_t col) = 0;
  // Makes the cell a text cell holding `text`, keeping its format.
  virtual void SetCellValueKeepFormat(int32_t row, int32_t col, const std::u16string& text) = 0;
  // The text the cell holds once SetCellValueKeepFormat sets `text` there: in a table's header row the name its
  // column takes (one that another column of the table has gets a number after it), elsewhere the text itself.
  virtual std::u16string TextHeldAfterSetting(int32_t row, int32_t col, const std::u16string& text) = 0;
  // Whether SetCellValueKeepFormat can write the cell: not inside an array formula or a data table.
  virtual bool CanSetCellValue(int32_t row, int32_t col) = 0;

  virtual int32_t GetRowHeight(int32_t row) = 0;  // twips
  virtual bool GetRowHidden(int32_t row) = 0;
  virtual bool GetColHidden(int32_t col) = 0;
  // The merged blocks of the active sheet, counted from 1.
  virtual int32_t GetCellMergedListCount() = 0;
  virtual TCellBlock GetMergedRangeByIndex(int32_t index) = 0;
  virtual int32_t GetColWidth(int32_t col) = 0;   // 1/256 of a character
  virtual double GetRowHeightCorrection() = 0;
  virtual bool GetShowFormulaText() = 0;
  // Width in pixels at 96 dots per inch of one character of the default font.
  virtual double GetDefaultFontCharWidth() = 0;
};

}  // namespace Tabrovik
