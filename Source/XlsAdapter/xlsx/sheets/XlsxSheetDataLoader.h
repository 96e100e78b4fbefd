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
//
// A large part is read on two threads: the XML is scanned into chunks of cell events
// (XlsxSheetDataScanner.h) on a thread of its own while the cells are built from the chunks before
// on the caller's, which alone touches the workbook. A small part goes through the same chunks on
// the caller's thread. Either way the cells, the errors and where they are raised are the same.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <map>
#include <unordered_map>
#include <vector>

#include "XlsAdapter/xlsx/sheets/XlsxCellValues.h"
#include "XlsAdapter/xlsx/sheets/XlsxSharedFormulas.h"

namespace Vexilo {

class TCellList;
class TFormulaConvertTextToInternal;
class IFormulaParsingWorkbook;
class TFormulaRecord;
class TParsedTokenList;
class TRepeatedFormulas;
class TRowRecord;
class TTableRecord;
class TSST;
class TSSTEntry;
class TXmlReader;

// The text of the t elements inside the current element (a shared-string item or an inline
// string): runs joined, phonetic runs left out; the reader is left after the element.
std::u16string ReadXlsxItemText(TXmlReader& xml, std::string_view itemName);
// The same with a text cut at the cell text limit left to the caller to report (cut).
std::u16string ReadXlsxItemText(TXmlReader& xml, std::string_view itemName, bool& cut);
// The runs of an item after the first one, which text holds, read plainly (the reader on the tag
// after it) are appended; the reader is left after the item.
void ReadXlsxItemRuns(TXmlReader& xml, std::string_view itemName, std::u16string& text, bool& cut);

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
  int32_t StatedRows = 0;          // the rows the sheet's dimension says it spans (0: unknown)
  // Where the XML is scanned: on a second thread from a part of kSecondThreadFrom bytes on (Auto).
  enum class TScanThread : uint8_t { Auto, Caller, Second };
  TScanThread ScanThread = TScanThread::Auto;
  size_t ChunkBytes = 128 * 1024;  // a chunk of cell events is handed over once it holds this much
};

class TSheetDataCursor;
struct TSheetDataChunk;
class TXlsxSheetDataScanner;

class TXlsxSheetDataLoader {
 public:
  // Cells one array formula or data table may cover (a whole column).
  static constexpr int64_t kMaxCoveredCells = 1048576;
  static constexpr int64_t kSecondThreadFrom = 1024 * 1024;
  // The rows a dimension's reference ("A1:J100000", "B2") spans from the sheet's first: its last
  // row number; 0 for a reference without one. Read leniently: the element only sizes the list.
  static int32_t RowsOfDimension(std::string_view reference);

  TXlsxSheetDataLoader(TXmlReader& xml, TCellList& cells, const TXlsxSheetDataContext& context);
  ~TXlsxSheetDataLoader();

  // On the sheetData start tag; leaves the reader on the tag after its end.
  void Read();
  // The filter elements found among the rows once Read is done, as written.
  const std::vector<std::u16string>& StrayFilters() const { return strayFilters_; }

 private:
  using TCellType = TXlsxCellType;
  struct TFormulaRanges {
    bool HasArray = false, HasTable = false;
    int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
  };
  struct TCoveredXF {
    int32_t Row, Col, XF;
  };
  // The text of a cell's v element. Numbers, booleans, errors and shared-string indexes are parsed
  // from UTF-8, so when they are plain ASCII they are read where the chunk holds the XML's bytes
  // (Ascii; kept by the loader when a cell goes on in the next chunk) and never widened; anything
  // else is read as text (Text).
  // A value the scanner read itself (a number, or a shared string's index) is held as its number
  // (IsRead), without text.
  struct TValueText {
    std::u16string Text;
    std::string_view Ascii;
    bool IsAscii = false;
    bool IsRead = false;
    double Number = 0;
    bool Empty() const { return !IsRead && (IsAscii ? Ascii.empty() : Text.empty()); }
    // The number of a number cell's value: the conversion error for text that is none.
    double NumberValue(std::string& scratch) const;
    // The UTF-8 text: Ascii itself, or Text converted into scratch.
    std::string_view Utf8(std::string& scratch) const;
    std::u16string Wide() const;
    // The text, moved out when it is held wide (the next value is read into a new one).
    std::u16string TakeWide();
  };
  // What an f element's start tag said, until its body is read.
  struct TFormulaStart {
    std::unique_ptr<TFormulaRecord> Record;  // a data table, or a follower of a shared formula
    bool Master = false;                     // of a shared formula
    int32_t Group = -1;
    uint16_t Options = 0;
    bool ArrayAlwaysCalc = false;
  };
  class TCallerThreadGroups;
  class TSecondThread;

  void ReadOnCallerThread(size_t chunkBytes);
  // False when no thread could be started (nothing is read then).
  bool ReadOnSecondThread(size_t chunkBytes);
  // Builds the cells of a chunk's events. True once the sheet data is done; an Error event raises
  // its error. A chunk ending in a SharedGroup event (groupAsked_) leaves the answer in
  // groupHasMaster_.
  bool Build(const TSheetDataChunk& chunk);

  void RowStart(TSheetDataCursor& in);
  void CellStart(TSheetDataCursor& in);
  void PlainCellStart(TSheetDataCursor& in);
  void BeginCell(int32_t col, int64_t xf, int64_t valueMetadata, TCellType type, bool empty);
  [[noreturn]] void RaisePastLastColumn(std::string_view reference) const;
  void CellValue(TSheetDataCursor& in);
  void ReadValue(double value);
  void FormulaStart(TSheetDataCursor& in);
  void FormulaBody(TSheetDataCursor& in);
  void CellEnd();
  void PlaceCell();
  void SheetEnd();
  void ReadRangeRef(TFormulaRanges& ranges, std::string_view ref, int32_t row, int32_t col);
  std::unique_ptr<TTableRecord> ReadDataTable(TSheetDataCursor& in, const TFormulaRanges& ranges, bool alwaysCalc);
  std::unique_ptr<TFormulaRecord> ParseCellFormula(const std::u16string& formulaText);
  void PlaceValueCell(int32_t row, int32_t col, int32_t xf, TCellType type, bool hasValue,
                      const TValueText& value, const std::u16string& inlineText);
  void SetCachedValue(TFormulaRecord& formula, TCellType type, bool hasValue, TValueText&& value);
  void ExpandFormulaRange(const TFormulaRanges& ranges, int32_t row, int32_t col, int32_t xf,
                          const TFormulaRecord& master);
  TSSTEntry* SharedString(int64_t index);
  TSSTEntry* SharedString(const TValueText& value);
  std::u16string SharedStringText(const TValueText& value);
  // The code of an error text of the cell (0-based); an error the engine does not have is read as
  // the nearest it has, and reported as a mended value.
  int32_t CellErrorCode(int32_t row, int32_t col, std::string_view text) const;
  bool TakeCoveredCell(int32_t row, int32_t col, int32_t xf, TCellType type, bool hasValue,
                       const TValueText& value);

  TXmlReader& xml_;
  TCellList& cells_;
  TXlsxSheetDataContext context_;
  TXlsxSharedFormulas shared_;
  // The plain formula last read in each column, which the next one down often repeats.
  std::unique_ptr<TRepeatedFormulas> repeated_;
  int32_t lastRow_ = -1;
  bool groupAsked_ = false;
  bool groupHasMaster_ = false;
  // The row and cell being built.
  int32_t row_ = 0;
  int32_t lastCol_ = -1;
  TRowRecord* rowRecord_ = nullptr;
  int32_t col_ = 0;
  int32_t xf_ = 0;
  uint16_t valueMetadata_ = 0;  // the cell's vm
  TCellType type_ = TCellType::Number;
  bool emptyCell_ = false;
  std::unique_ptr<TFormulaRecord> formula_;
  TFormulaRanges ranges_;
  TFormulaStart formulaStart_;
  TValueText value_;
  std::u16string inlineText_;
  std::vector<std::u16string> strayFilters_;
  std::u16string formulaText_;
  std::u16string parserText_;
  bool hasValue_ = false;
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
  // The ASCII value of the cell being built, once the chunk that held it is done.
  std::string keptAscii_;
};

}  // namespace Vexilo
