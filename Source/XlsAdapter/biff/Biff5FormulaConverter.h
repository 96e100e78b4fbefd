#pragma once
// Stored formulas of Excel 95 and Pocket Excel files and the BIFF8 tokens the engine keeps: the token
// numbers are the same, but references (flags in the row word, one-byte columns), names, 3-D
// references, strings and array constants are laid out differently. The converter walks the tokens
// without understanding the formula, copies what is the same in both forms and rewrites the rest.
//
// The If, Choose and Goto forms of ptgAttr are dropped both ways: their jump distances count bytes,
// which change when operands are rewritten; the function tokens after them still compute the result.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/biff/TextEncoding.h"

namespace Vexilo {

class TReferences;

// The sheet ranges (first, last as the file stores them) of the 3-D references met while a file
// loads; a range's position is the XTI index its converted tokens carry, so the loader registers them
// with the workbook's references in this order.
class TExternSheetList {
 public:
  struct TEntry {
    int32_t FirstSheet = 0;
    int32_t LastSheet = 0;
    bool AddIn = false;  // the one entry of the add-in functions (the sheets are unused)
  };
  // The index of the pair, appended when it is not there yet.
  int32_t AddOrFind(int32_t firstSheet, int32_t lastSheet);
  int32_t Count() const { return int32_t(entries_.size()); }
  const TEntry& GetItem(int32_t index) const { return entries_.at(size_t(index)); }

  // The file's own EXTERNSHEET table, which ptgNameX tokens of BIFF5 index from 1: whether each
  // record is the add-in one (its text a lone ':'), and the EXTERNNAMEs that follow it.
  void AddFileExternSheet(bool addIn) { fileSheets_.push_back({addIn, {}}); }
  // A name of the last EXTERNSHEET; one before any EXTERNSHEET belongs to none.
  void AddFileExternName(std::u16string name);
  // The entry and 1-based name index of the add-in function a ptgNameX names (file EXTERNSHEET and
  // EXTERNNAME, both 1-based), registered when first met; false when that EXTERNSHEET is no
  // add-in one or holds no such name.
  bool FindAddInFunction(int32_t fileExternSheet, int32_t fileNameIndex, int32_t& entry, int32_t& nameIndex);
  const std::vector<std::u16string>& AddInNames() const { return addInNames_; }

  // Adds the ranges (and the add-in functions) to the workbook's references in list order, once
  // loading is over; a table that would number them otherwise (one that was not empty) is XlsErr 4,
  // as the formulas would then point at other sheets.
  void RegisterWith(TReferences& references, int32_t sheetCount) const;

 private:
  struct TFileSheet {
    bool AddIn = false;
    std::vector<std::u16string> Names;
  };
  std::vector<TEntry> entries_;
  std::vector<TFileSheet> fileSheets_;
  std::vector<std::u16string> addInNames_;
};

class TBiff5FormulaConverter {
 public:
  // Strings of BIFF5 and Pocket Excel version 1 are bytes in the file's code page; Pocket Excel
  // version 2 stores them as BIFF8 does.
  enum class TStringForm : int32_t { CodePage = 1, Biff8 = 2 };

  // Reading: the tokens are data[start, end); what follows end is the formula's array-constant data.
  // A token or array value that cannot be converted, or an operand cut short, is XlsErr 10.
  void ConvertToBiff8(std::span<const uint8_t> data, int64_t start, const TTextEncoding& encoding, TStringForm form,
                      TExternSheetList& externSheets, int64_t end);
  // Writing: BIFF8 tokens from start to the end of the data. The number of the first token Pocket
  // Excel cannot hold (a row above 16383, another workbook, an array constant, ptgExp ...), or
  // nothing when the whole formula converted.
  std::optional<int32_t> ConvertToPxl(std::span<const uint8_t> data, int64_t start, const TReferences& references);

  // Converted tokens and array data together, and the array data alone.
  int64_t ResultSize() const;
  int64_t ExtraSize() const { return int64_t(extra_.size()); }
  // Copies the result into target from position on; it must end exactly at the end of the target
  // (an assertion failure otherwise).
  void CopyResultTo(std::span<uint8_t> target, int64_t position) const;
  TBytes Result() const;

 private:
  class TWalk;
  std::vector<TBytes> blocks_;
  TBytes extra_;
};

}  // namespace Vexilo
