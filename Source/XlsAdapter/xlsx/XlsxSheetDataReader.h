#pragma once
// The sheetData element of a worksheet part: rows become ROW records and cells the entries of the
// sheet's cell list, as the binary loader makes them (numbers, shared and inline strings, booleans,
// errors, blanks, formulas with their cached results). Shared formulas are parsed once per group
// and copied for each follower; array formulas and data tables put a formula pointing at their
// master into every cell they cover, and the values those cells carry later become the formulas'
// cached results. A formula the parser cannot read is kept as its text (ParsePackageFormula);
// the followers of a shared formula whose master is kept so have no formula of their own to keep
// (their texts are the master's moved to their cells) and keep their values.
//
// Rows and columns outside the sheet, an array or table range that does not start at its master
// cell, and a covered range larger than kMaxCoveredCells are XlsErr 4.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <map>
#include <unordered_map>
#include <vector>

#include "XlsAdapter/xlsx/XlsxSharedFormulas.h"

namespace Vexilo {

class TCellList;
class TFormulaConvertTextToInternal;
class IFormulaParsingWorkbook;
class TFormulaRecord;
class TParsedTokenList;
class TRepeatedFormulas;
class TTableRecord;
class TSST;
class TSSTEntry;
class TXmlReader;

// The text of the t elements inside the current element (a shared-string item or an inline
// string): runs joined, phonetic runs left out; the reader is left after the element.
std::u16string ReadXlsxItemText(TXmlReader& xml, std::string_view itemName);

// The tokens of a formula text stored in a package, parsed by the parser set up for it. A text the
// parser refuses, or reads with a table reference it does not know (Table1[Sales], [Column3]),
// is kept as the stored text (KeptTextFormula): another program wrote it, and its cached value is
// what it shows; kept is then true. A package is never refused for its formulas.
std::unique_ptr<TParsedTokenList> ParsePackageFormula(TFormulaConvertTextToInternal& parser,
                                                      const std::u16string& storedText, bool& kept);

struct TXlsxSheetDataContext {
  IFormulaParsingWorkbook* File = nullptr; // formula parsing (names, sheets, functions); may be nil
  TSST* SST = nullptr;          // the workbook's shared strings
  // The shared-string items of the package by index; nil: the table's load list.
  const std::vector<TSSTEntry*>* SharedStrings = nullptr;
  int32_t SheetIndex = 1;       // 1-based, for formulas
  bool MacroSheet = false;
  bool Dates1904 = false;
  int32_t DefaultRowHeight = 255;  // twips, for rows without "ht"
  int32_t CellXFCount = 65536;     // "s" at or beyond it is XF 0
};

class TXlsxSheetDataReader {
 public:
  // Cells one array formula or data table may cover (a whole column).
  static constexpr int64_t kMaxCoveredCells = 1048576;

  TXlsxSheetDataReader(TXmlReader& xml, TCellList& cells, const TXlsxSheetDataContext& context);
  ~TXlsxSheetDataReader();

  // On the sheetData start tag; leaves the reader on the tag after its end.
  void Read();

 private:
  enum class TCellType : uint8_t { Number, Boolean, Date, Error, InlineString, SharedString, Str };
  struct TFormulaRanges {
    bool HasArray = false, HasTable = false;
    int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
  };
  struct TCoveredXF {
    int32_t Row, Col, XF;
  };
  // The text of a cell's v element. Numbers, booleans, errors and shared-string indexes are parsed
  // from UTF-8, so when they are plain ASCII they are kept as the XML's bytes (Ascii) and never
  // widened; anything else is read as text (Text).
  struct TValueText {
    std::u16string Text;
    std::string Ascii;
    bool IsAscii = false;
    bool Empty() const { return IsAscii ? Ascii.empty() : Text.empty(); }
    std::string Utf8() const;
    std::u16string Wide() const;
  };

  void Next();
  bool AtEndOf(const char* localName);
  void SkipElement();
  void ReadRow();
  void ReadCell(int32_t row, int32_t& lastCol);
  std::unique_ptr<TFormulaRecord> ReadCellFormula(int32_t row, int32_t col, TFormulaRanges& ranges);
  void ReadRangeRef(TFormulaRanges& ranges, int32_t row, int32_t col);
  std::unique_ptr<TTableRecord> ReadDataTable(const TFormulaRanges& ranges, bool alwaysCalc);
  std::u16string ReadInlineString();
  void ReadValue(TCellType type, TValueText& value);
  void PlaceValueCell(int32_t row, int32_t col, int32_t xf, TCellType type, bool hasValue,
                      const TValueText& value, const std::u16string& inlineText);
  void SetCachedValue(TFormulaRecord& formula, TCellType type, bool hasValue, const TValueText& value);
  void ExpandFormulaRange(const TFormulaRanges& ranges, int32_t row, int32_t col, int32_t xf,
                          const TFormulaRecord& master);
  TSSTEntry* SharedString(const std::string& indexText);
  bool TakeCoveredCell(int32_t row, int32_t col, int32_t xf, TCellType type, bool hasValue,
                       const TValueText& value);

  TXmlReader& xml_;
  TCellList& cells_;
  TXlsxSheetDataContext context_;
  TXlsxSharedFormulas shared_;
  // The plain formula last read in each column, which the next one down often repeats.
  std::unique_ptr<TRepeatedFormulas> repeated_;
  int32_t lastRow_ = -1;
  // Cells an array formula or data table covers, waiting for their cached values.
  std::unordered_map<int64_t, TFormulaRecord*> covered_;
  std::vector<TCoveredXF> coveredXFs_;
  // Virtual mode: the covered cells' formulas wait here, with the block's format, until their own
  // cell gives their value (or the sheet data ends), and reach the list only then.
  struct TWaitingMember {
    std::unique_ptr<TFormulaRecord> Formula;
    int32_t XF = 0;
  };
  std::map<int64_t, TWaitingMember> waiting_;
  // Hands a waiting member formula to the list with the format given.
  void LoadWaitingMember(int32_t row, int32_t col, int32_t xf);
  std::string scratch_;
};

}  // namespace Vexilo
