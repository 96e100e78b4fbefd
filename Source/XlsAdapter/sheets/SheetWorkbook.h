#pragma once
// What a sheet section needs of the workbook it belongs to. The workbook globals implement it; the
// sheets, which sit below them, reach the globals only through this.

namespace Vexilo {

class IFontList;
class INameRecordList;
class TCalcOptions;
class TDrawingGroup;
class TSST;
struct TVxlFont;

class ISheetWorkbook {
 public:
  virtual ~ISheetWorkbook() = default;
  // The shared strings the sheet's text cells refer to.
  virtual TSST& SharedStrings() = 0;
  // The workbook's calculation options, which every worksheet repeats; nullptr when there are none.
  virtual TCalcOptions* WorkbookCalcOptions() { return nullptr; }
  // The workbook's defined names, through which binary formulas call newer functions; nullptr when
  // there are none.
  virtual INameRecordList* DefinedNames() { return nullptr; }
  // The drawing group the sheet's drawings take their shape ids and pictures from (headerImage: the
  // one of header and footer pictures); nullptr when there is none.
  virtual TDrawingGroup* SheetDrawingGroup(bool headerImage) {
    (void)headerImage;
    return nullptr;
  }
  // The workbook's fonts, which the runs of the texts of comment boxes name; nullptr when there are
  // none (the texts are then plain).
  virtual IFontList* SheetFonts() { return nullptr; }
  // The font of the workbook's cell format 0; false when there is none.
  virtual bool GetDefaultFont(TVxlFont& font) const {
    (void)font;
    return false;
  }
};

}  // namespace Vexilo
