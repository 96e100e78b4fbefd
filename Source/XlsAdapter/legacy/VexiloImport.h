#pragma once
// The older reading component: it reads no file itself but asks its adapter for a workbook object,
// opens the file through it and forwards every query to it. While no file is open every accessor
// raises "There is no open file".

#include <cstdint>
#include <memory>
#include <string>

#include "Core/cells/Variant.h"
#include "XlsAdapter/legacy/ExcelAdapter.h"
#include "XlsAdapter/legacy/TextDelim.h"

namespace Vexilo {

class TStream;

class TVexiloImport {
 public:
  TVexiloImport() = default;
  TVexiloImport(const TVexiloImport&) = delete;
  TVexiloImport& operator=(const TVexiloImport&) = delete;
  ~TVexiloImport();

  UExcelAdapter::TExcelAdapter* Adapter() const { return adapter_; }
  // Links the adapter (none to unlink); an adapter that is destroyed unlinks itself.
  void SetAdapter(UExcelAdapter::TExcelAdapter* adapter);

  const std::u16string& ActiveFileName() const { return activeFileName_; }

  // Each open closes the file open before and asks the adapter for a fresh workbook object; when
  // the open fails the component is left closed and the exception passes on.
  void OpenFile(const std::u16string& fileName);
  void LoadFromStream(TStream& dataStream);
  void NewFile(int32_t sheetCount);
  void CloseFile();
  bool IsLoaded() const { return workbook_ != nullptr; }
  UExcelAdapter::TExcelFile* GetWorkbook() const { return workbook_.get(); }
  void Save(const std::u16string& fileName);
  void SaveToStream(TStream& dataStream);

  int32_t SheetCount();
  int32_t ActiveSheet();
  // Makes the sheet the one every cell accessor addresses.
  void SetActiveSheet(int32_t sheet);
  std::u16string ActiveSheetName();
  int32_t MaxRow();
  int32_t MaxCol();
  TVariant CellValue(int32_t row, int32_t col);
  void SetCellValue(int32_t row, int32_t col, const TVariant& value);
  int32_t ColumnWidth(int32_t col);
  int32_t RowHeight(int32_t row);
  bool RowHidden(int32_t row);
  bool ColumnHidden(int32_t col);
  int32_t FontListCount();
  // The palette always has 56 entries, open file or not.
  int32_t ColorPaletteCount() const { return 56; }

  // ---- formats, fonts and palette ----
  int32_t CellFormat(int32_t row, int32_t col);
  int32_t RowFormat(int32_t row);
  int32_t ColumnFormat(int32_t col);
  int32_t FormatListCount();
  // Indexes from 0; one outside the list raises the range message naming the property.
  UVxlFormats::TVxlFormat FormatList(int32_t index);
  void SetFormatList(int32_t index, const UVxlFormats::TVxlFormat& format);
  UVxlFormats::TVxlFont FontList(int32_t index);
  void SetFontList(int32_t index, const UVxlFormats::TVxlFont& font);
  // The format a cell shows with: its own, else its row's (when above 0), else its column's, else
  // the workbook's default format.
  void GetCellFormatDef(int32_t row, int32_t col, UVxlFormats::TVxlFormat& format);
  void GetDefaultFormat(UVxlFormats::TVxlFormat& format);
  int32_t AddFormat(const UVxlFormats::TVxlFormat& format);
  int32_t AddFont(const UVxlFormats::TVxlFont& font);
  void SetCellString(int32_t row, int32_t col, const std::u16string& text);
  void SetCellString(int32_t row, int32_t col, const std::u16string& text, const UVxlFormats::TVxlFormat& fm);
  // Entry 1..56 as a Windows colour value.
  int32_t ColorPalette(int32_t index);
  UVxlMessages::BooleanArray GetUsedPaletteColors();
  // The palette entry (1..55) nearest to a Windows colour value. With a used-colour array (element i
  // for entry i, 0 for none) an entry not marked used is preferred and takes the colour; the entry
  // returned is marked. Elements beyond the array's end are never touched.
  int32_t NearestColorIndex(int32_t color);
  int32_t NearestColorIndex(int32_t color, UVxlMessages::BooleanArray& usedColors);

  // ---- delimited text (an empty encoding is UTF-8) ----
  void SaveAsText(const std::u16string& fileName, char16_t delimiter);
  void SaveAsText(const std::u16string& fileName, char16_t delimiter, std::string_view encoding, bool includeBom);
  void SaveToStreamAsText(TStream& dataStream, char16_t delimiter);
  void SaveToStreamAsText(TStream& dataStream, char16_t delimiter, std::string_view encoding, bool includeBom);
  // A new workbook of 3 sheets filled from the text from A1 on; without an encoding a byte-order mark
  // chooses one.
  void LoadFromTextStream(TStream& dataStream, char16_t delimiter, const UTextDelim::TColumnKinds& columnKinds = {});
  void LoadFromTextStream(TStream& dataStream, char16_t delimiter, bool detectBom, std::string_view encoding,
                          const UTextDelim::TColumnKinds& columnKinds);
  // The file is found as OpenFile finds it.
  void OpenText(const std::u16string& fileName, char16_t delimiter, const UTextDelim::TColumnKinds& columnKinds = {});

 private:
  friend class UExcelAdapter::TExcelAdapter;
  UExcelAdapter::TExcelAdapter& CheckAdapter();
  UExcelAdapter::TExcelFile& Open();
  // Selects the stored active sheet, or sheet 1 when the file names one beyond its sheets.
  void CheckActiveSheet();
  // Raises "The index "%d" of the property "%s" is not in the range %d-%d".
  static void CheckIndex(int32_t index, const char16_t* property, int32_t first, int32_t last);
  int32_t SearchNearestColor(uint32_t rgb, int32_t first, const UVxlMessages::BooleanArray* candidates);
  template <class TLoad>
  void OpenWith(TLoad load);

  UExcelAdapter::TExcelAdapter* adapter_ = nullptr;
  std::unique_ptr<UExcelAdapter::TExcelFile> workbook_;
  std::u16string activeFileName_;
};

}  // namespace Vexilo
