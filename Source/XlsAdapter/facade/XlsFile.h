#pragma once
// The engine's workbook object: one open workbook (the container of globals and sheets), the
// active sheet the cell operations work on, the compound-file streams kept to be written back
// around a saved .xls, and the recalculation state.
//
// Opening loads into a fresh container and takes it over only when the load succeeded, so a file
// that fails to open leaves the open workbook as it was. Saving to a file writes a temporary file
// in the target's folder and renames it over the target only when the whole workbook was written.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/base/SaveReport.h"
#include "Core/cells/FontList.h"
#include "Core/collections/UStack.h"
#include "Core/formula/CalcState.h"
#include "Core/graphics/PaperSizes.h"
#include "Core/colors/ColorContext.h"
#include "Core/drawing/DrawingRichString.h"
#include "Core/drawing/ObjectRecords.h"
#include "Core/graphics/HyperLink.h"
#include "Core/numberformat/CompiledFormatCache.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/workbook/DocumentProperties.h"
#include "Core/workbook/Protection.h"
#include "XlsAdapter/facade/XlsMargins.h"
#include "XlsAdapter/sheets/settings/HeaderAndFooter.h"
#include "XlsAdapter/workbook/GlobalsExcelFile.h"

namespace Vexilo {

class TCellListAutofit;
struct TColumnBlock;
class TCustomFormulaList;
class TSupBookRecord;
struct TCachedFontWidth;
class TCellAddress;
struct TCellAddressRange;
struct TClientAnchor;
class IVxlGraphics;
class TCommentProperties;
class TShapeProperties;
using IShapeProperties = std::shared_ptr<TShapeProperties>;
enum class VxlParam : int32_t;
using ICommentProperties = std::shared_ptr<TCommentProperties>;
class TDrawing;
struct TObjectTextWorkbook;
class TImageProperties;
using IImageProperties = std::shared_ptr<TImageProperties>;
class THeaderOrFooterImageProperties;
using IHeaderOrFooterImageProperties = std::shared_ptr<THeaderOrFooterImageProperties>;
enum class TXlsImgType : int32_t;
enum class TObjTemplate;
class TObjectProperties;
class IHtmlFontEvent;
class TFormatTranslation;
class TParsedTokenList;
struct TSingleFormulaValue;
class TDefaultRowHeightRecord;
class TOle2Properties;
class TPageSetup;
struct TFormulaTextOptions;
struct TDataValidationInfo;
class TSetupRecord;
struct TPackageProperties;
class TCustomFileProps;
class TTheme;
class TThemeFont;
using ITheme = std::shared_ptr<TTheme>;
class TSheet;
class TUnsupportedFormulaList;
class TPackageTableCache;
class TWorkbook;
class TWorkbookGlobals;
class TWindow2Record;

class TXlsFile : public TGlobalsExcelFile, public IFontList, public IColorContext {
 public:
  // allowOverwritingFiles: a save may replace an existing file.
  explicit TXlsFile(bool allowOverwritingFiles = false);
  ~TXlsFile() override;
  TXlsFile(const TXlsFile&) = delete;
  TXlsFile& operator=(const TXlsFile&) = delete;

  // A view of this object (XlsFileViews.cpp): another workbook object over the same workbook, with
  // the settings of this one and an active sheet of its own, so that choosing a sheet on it leaves
  // this object's active sheet and the workbook's selected tab as they are. Its changes are the
  // workbook's; its protection, document properties and user-defined functions are this object's.
  // Freeing it frees nothing of this object; it must be freed before this object is.
  std::unique_ptr<TXlsFile> CreateSharedCopy();
  bool IsView() const { return viewOf_ != nullptr; }

  bool AllowOverwritingFiles = false;

  // Creating, opening and saving.
  void NewFile(int32_t sheetCount, int32_t version) override;
  using TExcelFile::OpenFile;
  using TExcelFile::OpenStream;
  using TExcelFile::SaveFile;
  using TExcelFile::SaveStream;
  void OpenFile(std::u16string_view fileName, TFileFormats format, char16_t delimiter, int32_t firstRow,
                int32_t firstCol, const std::vector<ColumnImportType>& columnTypes,
                const std::vector<std::u16string>& dateFormats, std::string_view encoding, bool detectBom) override;
  void OpenStream(TStream& stream, TFileFormats format, char16_t delimiter, int32_t firstRow, int32_t firstCol,
                  const std::vector<ColumnImportType>& columnTypes, const std::vector<std::u16string>& dateFormats,
                  std::string_view encoding, bool detectBom) override;
  void SaveFile(std::u16string_view fileName, TFileFormats format, char16_t delimiter,
                std::string_view encoding) override;
  void SaveStream(TStream& stream, TFileFormats format, std::string_view encoding, char16_t delimiter) override;
  void SaveRepeatableFormat(TStream& stream, uint8_t excludedRecords) override;
  // Writes the workbook into the stream as Save(fileName) writes its file (the format and template flag of the name's
  // extension), leaving the file system alone: LastSaveLosses is then what that save would leave out.
  void SaveStreamAsFile(TStream& stream, std::u16string_view fileName);
  // What the last save left out, as its writers reported it where they left it out (the records the
  // trace handler saw): empty when it lost nothing, or when no save was made.
  const TSaveLosses& LastSaveLosses() const noexcept { return lastSaveLosses_; }
  // Block operations, the auto filter and manual page breaks of the active sheet.
  void DeleteRange(const TXlsCellRange& range, TVxlInsertMode mode) override;
  void DeleteRangeOnSheets(int32_t firstSheet, int32_t lastSheet, const TXlsCellRange& range,
                           TVxlInsertMode mode) override;
  using TExcelFile::InsertAndCopyRange;
  // Copies inside the active sheet are the container's: one call makes the room and lays every
  // copy. Copies from another sheet or workbook are laid cell by cell after the room was made (see
  // CopyBlockFrom). Copies that shift nothing and would pass the sheet's last row or column are
  // refused first (XlsErr 43 or 44), as insertions are.
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t count,
                          TVxlInsertMode mode, TRangeCopyMode copyMode, TExcelFile* sourceWorkbook,
                          int32_t sourceSheet) override;
  void MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TVxlInsertMode mode) override;
  // Whenever the active sheet has no merged block, comment or hyperlink in the block, no
  // conditional format or validation, and no array formula or data table reaching into it.
  bool PermuteLines(const TXlsCellRange& range, bool byRows, const std::vector<int32_t>& sourceLines) override;
  void SetAutoFilter(int32_t row, int32_t firstCol, int32_t lastCol) override;
  void RemoveAutoFilter() override;
  bool HasAutoFilter() const override;
  bool HasAutoFilterAt(int32_t row, int32_t col) const override;
  TXlsCellRange GetAutoFilterRange() const override;
  int32_t GetHPageBreakCount() const override;
  int32_t GetVPageBreakCount() const override;
  bool HasHPageBreak(int32_t row) const override;
  bool HasVPageBreak(int32_t col) const override;
  void InsertHPageBreakEx(int32_t row, bool pinned) override;
  void InsertVPageBreakEx(int32_t col, bool pinned) override;
  void DeleteHPageBreak(int32_t row) override;
  void DeleteVPageBreak(int32_t col) override;
  void ClearPageBreaks() override;
  // Delimited and fixed-width text.
  void ImportTextDelimited(TTextReader& reader, int32_t firstRow, int32_t firstCol, char16_t delimiter, char16_t quote,
                           const std::vector<ColumnImportType>& columnTypes,
                           const std::vector<std::u16string>& dateFormats) override;
  void ImportTextFixedWidth(TTextReader& reader, int32_t firstRow, int32_t firstCol,
                            const std::vector<int32_t>& columnWidths, const std::vector<ColumnImportType>& columnTypes,
                            const std::vector<std::u16string>& dateFormats) override;
  void ExportTextDelimited(TTextWriter& writer, const TXlsCellRange& range, char16_t delimiter,
                           bool exportHidden) override;
  void ExportTextFixedWidth(TTextWriter& writer, const TXlsCellRange& range, int32_t charsForFirstColumn,
                            const std::vector<int32_t>& columnWidths, bool exportHidden, bool useCellFormats) override;
  TFileFormats GetFileFormat() const override { return lastFileFormat_; }
  std::u16string GetActiveFileName() const override { return fileName_; }
  void SetActiveFileName(std::u16string_view fileName) override { fileName_ = fileName; }
  bool GetUseRIdPrefix() const override { return useRIdPrefix_; }
  void SetUseRIdPrefix(bool value) override { useRIdPrefix_ = value; }
  bool GetIsXltTemplate() const override;
  void SetIsXltTemplate(bool value) override;
  // The open password is tried when an encrypted .xls is opened, then (when it fails) the password
  // handler is asked once; the password that opened the file becomes the open password. A save as
  // .xls encrypts with it by the encryption type; a save as .xlsx with a password is refused
  // (XlsErr 54): encrypted packages are not written.
  TProtection& GetProtection() override { return Sharer().protection_; }
  bool GetReadOnlyRecommended() const override;
  bool HasWorkbookPassword() const override;
  bool HasSharedWorkbookPassword() const override;
  TDocumentProperties& GetDocumentProperties() { return Sharer().documentProperties_; }

  // How the active sheet prints (XlsFilePageSetup.cpp). Setting a printer value (paper size,
  // scale, resolutions, copies, orientation) on a sheet whose SETUP holds no printer data first
  // fills it with defaults (scale 100, paper 1, portrait, 600 dpi, one copy); values outside
  // 0..65535 (first page -32768..32767) are XlsErr 31 naming the property.
  std::u16string GetPageHeader() const;
  // Setting the default header or footer text drops the first-page and even-page texts' flags.
  void SetPageHeader(std::u16string_view text);
  std::u16string GetPageFooter() const;
  void SetPageFooter(std::u16string_view text);
  bool GetPrintGridLines() const;
  void SetPrintGridLines(bool value);
  bool GetPrintHeadings() const;
  void SetPrintHeadings(bool value);
  bool GetPrintHCentered() const;
  void SetPrintHCentered(bool value);
  bool GetPrintVCentered() const;
  void SetPrintVCentered(bool value);
  bool GetPrintToFit() const;
  void SetPrintToFit(bool value);
  int32_t GetPrintPaperSize() const;
  void SetPrintPaperSize(int32_t size);
  int32_t GetPrintScale() const;
  void SetPrintScale(int32_t scale);
  int32_t GetPrintXResolution() const;
  void SetPrintXResolution(int32_t dpi);
  int32_t GetPrintYResolution() const;
  void SetPrintYResolution(int32_t dpi);
  int32_t GetPrintCopies() const;
  void SetPrintCopies(int32_t copies);
  int32_t GetPrintNumberOfHorizontalPages() const;
  void SetPrintNumberOfHorizontalPages(int32_t pages);
  int32_t GetPrintNumberOfVerticalPages() const;
  void SetPrintNumberOfVerticalPages(int32_t pages);
  // Empty: pages are numbered automatically.
  std::optional<int32_t> GetPrintPageStart() const;
  void SetPrintPageStart(std::optional<int32_t> start);
  // The SETUP option word (stored as given, printer data untouched).
  int32_t GetPrintOptions() const;
  void SetPrintOptions(int32_t options);
  bool GetPrintLandscape() const;
  void SetPrintLandscape(bool landscape);
  // Page margins not set read as 0.748 inches left and right and 0.984 top and bottom; a negative
  // page margin set means not set.
  TXlsMargins GetPrintMargins() const;
  void SetPrintMargins(const TXlsMargins& margins);
  TPrinterDriverSettings GetPrinterDriverSettings() const;
  void SetPrinterDriverSettings(const TPrinterDriverSettings& settings);
  // Keep-together levels (0 none; VxlErr 5 for a negative level): without replace a row or column
  // keeps a higher level it has.
  void KeepRowsTogether(int32_t firstRow, int32_t lastRow, int32_t level, bool replace);
  void KeepColsTogether(int32_t firstCol, int32_t lastCol, int32_t level, bool replace);
  int32_t GetKeepRowsTogether(int32_t row) const;
  int32_t GetKeepColsTogether(int32_t col) const;
  bool HasKeepRowsTogether() const;
  bool HasKeepColsTogether() const;
  // Percent 0..100 and page scale 50..100 (VxlErr 5); then the platform error of a missing page
  // layout: the render engine registered here measures texts and lays out no pages.
  int32_t AutoPageBreaks(int32_t percentOfUsedSheet, int32_t pageScale);
  std::vector<TXlsCellRange> AutoPageBreaksEx(int32_t percentOfUsedSheet);

  // The drawing objects of the active sheet (XlsFileControls.cpp), numbered from 1 (VxlErr 2
  // without a workbook; VxlErr 5 naming "ObjectIndex" outside the objects, 6 without any).
  // "@" and the name when exactly one object bears that shape name (letter case ignored), else empty.
  std::u16string GetObjectPathByName(std::u16string_view name) const;
  // Z-order: the object goes behind all others, in front of all, or one place back or forward.
  void SendObjectToBack(int32_t objectIndex);
  void BringObjectToFront(int32_t objectIndex);
  void SendObjectBackward(int32_t objectIndex);
  void BringObjectForward(int32_t objectIndex);
  // Drawing an object or a block of cells needs a render engine that draws, which this system does
  // not have: after their checks (an object's index; the block's rows and columns, VxlErr 3 and 4)
  // these fail with the platform error of a missing render engine.
  std::vector<uint8_t> RenderObject(int32_t objectIndex);
  std::vector<uint8_t> RenderCellRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  void CallRenderEngine();
  void DrawObject(int32_t objectIndex, IVxlGraphics& canvas);
  void DrawObjectAt(int32_t objectIndex, IVxlGraphics& canvas, double x, double y);

  // The active sheet's headers and footers (XlsFileHeaderFooter.cpp): every text and flag at once.
  THeaderAndFooter GetPageHeaderAndFooter() const;
  void SetPageHeaderAndFooter(const THeaderAndFooter& headerAndFooter);
  // The left, centre and right sections of a header or footer text: each runs from the first "&L",
  // "&C" or "&R" to the first code of another section after it; a text that starts with none of them
  // starts in the centre. "&&" is an ampersand of the text, never the start of a code.
  static void SplitHeaderFooterText(std::u16string_view text, std::u16string& left, std::u16string& center,
                                    std::u16string& right);
  // One section as HTML, its &-codes rendered (pictureHtml stands for &G; fileName for &F and &Z,
  // the local time of the call for &D and &T); an empty section gives an empty text.
  std::u16string GetHeaderFooterHtml(std::u16string_view section, std::u16string_view fileName,
                                     std::u16string_view pictureHtml, IHtmlFontEvent* fontEvent, THtmlVersion version,
                                     std::u16string_view sheetName, int32_t pageCount, int32_t pageNumber) const;
  // The name and size (1/100 inch) of the active sheet's paper: of its paper code, else of the
  // printer driver's settings (a paper code, or a "Custom" width and length); empty and 0 x 0 when
  // neither gives both sides.
  TPaperDimensions GetPrintPaperDimensions() const;
  // The pictures of the active sheet's headers and footers (the &G of a section), by the pages
  // they show on and their section. Reading writes the picture's bytes to the stream and gives
  // their kind, Unknown with nothing written when the section has none (and no properties then).
  // Setting with bytes adds the picture or replaces the one there (its size from the properties);
  // without bytes it removes the picture.
  TXlsImgType GetHeaderFooterImage(THeaderAndFooterKind kind, THeaderAndFooterPos section, TStream& stream) const;
  IHeaderOrFooterImageProperties GetHeaderFooterImageProperties(THeaderAndFooterKind kind,
                                                                THeaderAndFooterPos section) const;
  void SetHeaderFooterImage(THeaderAndFooterKind kind, THeaderAndFooterPos section, std::vector<uint8_t> data,
                            TXlsImgType type, const IHeaderOrFooterImageProperties& properties);

  // Protection that travels inside the workbook (XlsFileProtection.cpp): passwords are stored as
  // their 16-bit verifiers; one of more than 15 characters is XlsErr 53 before anything changes.
  // An empty password to modify removes it with the read-only recommendation.
  void SetModifyPassword(std::u16string_view password, bool readOnlyRecommended, std::u16string_view userName);
  bool HasModifyPassword() const;
  void SetReadOnlyRecommended(bool value);
  void SetWorkbookPassword(std::u16string_view password, const TWorkbookProtectionOptions& options);
  TWorkbookProtectionOptions GetWorkbookProtectionOptions() const;
  void SetWorkbookProtectionOptions(const TWorkbookProtectionOptions& options);
  void SetSharedWorkbookPassword(std::u16string_view password, const TSharedWorkbookProtectionOptions& options);
  TSharedWorkbookProtectionOptions GetSharedWorkbookProtectionOptions() const;
  void SetSharedWorkbookProtectionOptions(const TSharedWorkbookProtectionOptions& options);
  // Of the active sheet; HasSheetPassword looks at the verifier only.
  void SetSheetPassword(std::u16string_view password, const TSheetProtectionOptions& options);
  bool HasSheetPassword() const;
  TSheetProtectionOptions GetSheetProtectionOptions() const;
  void SetSheetProtectionOptions(const TSheetProtectionOptions& options);
  // The last writer's name; set only replaces the name of an existing WRITEACCESS record.
  std::u16string GetWriteAccess() const;
  void SetWriteAccess(std::u16string_view userName);

  // Data validations and hyperlinks of the active sheet, numbered from 1 (XlsFileValidation.cpp);
  // an index outside them is VxlErr 5 (6 when there are none). A hyperlink's block is widened to
  // the merged blocks of its corners.
  int32_t GetDataValidationCount() const;
  void ClearDataValidation();
  void ClearDataValidationInRange(const TXlsCellRange& range);
  void AddDataValidation(const TXlsCellRange& range, const TDataValidationInfo& info);
  // An empty rule and a null range for a cell without validation.
  TDataValidationInfo GetDataValidation(int32_t row, int32_t col, TXlsCellRange& range) const;
  TDataValidationInfo GetDataValidationInfo(int32_t index) const;
  std::vector<TXlsCellRange> GetDataValidationRanges(int32_t index) const;
  int32_t GetHyperLinkCount() const;
  THyperLink GetHyperLink(int32_t index) const;
  void SetHyperLink(int32_t index, const THyperLink& link);
  TXlsCellRange GetHyperLinkCellRange(int32_t index) const;
  void SetHyperLinkCellRange(int32_t index, const TXlsCellRange& range);
  // The 0-based position of the new link in the sheet's list.
  int32_t AddHyperLink(const TXlsCellRange& range, const THyperLink& link);
  void DeleteHyperLink(int32_t index);

  // The VBA project (XlsFileMacros.cpp): kept as a package's part or with a binary file's other
  // streams; a .xls save writes a package's project as the storage "_VBA_PROJECT_CUR", a .xlsm save
  // a binary file's as the part.
  bool HasMacros() const;
  // The project is held as bytes (read from a package or set).
  bool HasVbaProject() const;
  // Bytes (a compound file) become the project and mark the workbook as one with macros; none do
  // nothing.
  void SetVbaProject(const std::vector<uint8_t>& project);
  // The bytes held, else the storage "_VBA_PROJECT_CUR" of the kept streams as a compound file.
  std::vector<uint8_t> GetVbaProject() const;
  // Drops the marker, the project and its storages from the kept streams.
  void RemoveMacros();

  // A block of the active sheet in the forms the clipboard carries, and back (XlsFileClipboard.cpp).
  // These never touch the system clipboard: the caller moves the text and the bytes. The copy
  // recalculates, then appends the block (1-based corners: VxlErr 3 for a row, 4 for a column) as
  // tab-separated text to text, and writes it into stream as a compound file whose "Workbook" stream
  // is a BIFF8 workbook of the globals and the block's sheet alone, beside the kept streams; either
  // may be null.
  void CopyToClipboardFormat(const TXlsCellRange& range, std::u16string* text, TStream* stream);
  // Inserts at (row, col), as InsertAndCopyRange with mode and every part of the cells, the used
  // block of the first sheet of a workbook the stream holds (any format the automatic detection
  // opens); nothing when that sheet is no worksheet or is empty.
  void PasteFromXlsClipboardFormat(int32_t row, int32_t col, TVxlInsertMode mode, TStream& stream);
  // The same for tab-separated text with '"' quoting (read as ImportTextDelimited reads it); nothing
  // for an empty text.
  void PasteFromTextClipboardFormat(int32_t row, int32_t col, TVxlInsertMode mode, std::u16string_view text);

  // Comments of the active sheet (XlsFileComments.cpp), by cell or by row and 1-based position
  // among the row's comments in column order (VxlErr 5 naming "CommentIndex" outside them, 6 in a
  // row without any); rows and columns are 1-based. Setting an empty text deletes a comment.
  // Properties give a comment a box of its own at their anchor: the comment is made anew at its
  // cell (the author given, none by position). Without them only the text of an existing comment
  // changes, and a new comment gets the default box beside its cell.
  int32_t GetCommentRowCount() const;
  int32_t GetCommentCountInRow(int32_t row) const;
  TRichString GetCommentInRow(int32_t row, int32_t index) const;
  int32_t GetCommentColInRow(int32_t row, int32_t index) const;
  // The empty text for a cell without a comment.
  TRichString GetCellComment(int32_t row, int32_t col) const;
  void SetCommentInRow(int32_t row, int32_t index, const TRichString& text, const ICommentProperties& properties);
  void SetCellComment(int32_t row, int32_t col, const TRichString& text, std::u16string_view author,
                      const ICommentProperties& properties);
  // The same with a text without formatting runs.
  void SetCommentInRowFromText(int32_t row, int32_t index, std::u16string_view text,
                               const ICommentProperties& properties);
  void SetCellCommentFromText(int32_t row, int32_t col, std::u16string_view text, std::u16string_view author,
                              const ICommentProperties& properties);
  // nullptr for a comment without a box, or a cell without a comment.
  ICommentProperties GetCommentPropertiesInRow(int32_t row, int32_t index) const;
  ICommentProperties GetCellCommentProperties(int32_t row, int32_t col) const;
  void SetCommentPropertiesInRow(int32_t row, int32_t index, const ICommentProperties& properties);
  // The cell's comment keeps its text (a cell without one gets one with an empty text) and takes
  // the box; its author is not kept.
  void SetCellCommentProperties(int32_t row, int32_t col, const ICommentProperties& properties);

  // Pictures of the active sheet (XlsFileObjects.cpp), numbered from 1 in the order they came
  // (VxlErr 5 naming "ImageIndex" outside them, 6 without any). A new picture stands at the
  // properties' anchor (1-based) with their name and options; no data gives a white 1x1 bitmap,
  // and kinds a workbook cannot hold (GIF, TIFF, unknown) are stored as PNG. Reading writes the
  // picture's bytes to the stream and gives their kind.
  int32_t GetImageCount() const;
  int32_t GetObjectCount() const;
  void AddImage(std::vector<uint8_t> data, TXlsImgType type, const IImageProperties& properties);
  TXlsImgType GetImage(int32_t imageIndex, TStream& stream) const;
  void SetImage(int32_t imageIndex, std::vector<uint8_t> data, TXlsImgType type);
  void SetImageData(int32_t imageIndex, std::vector<uint8_t> data, TXlsImgType type) {
    SetImage(imageIndex, std::move(data), type);
  }
  std::u16string GetImageName(int32_t imageIndex) const;
  // The anchor (1-based), names, crop, colour settings and object flags of the picture; setting
  // takes the anchor, shape name and alternative text (nothing for no properties).
  IImageProperties GetImageProperties(int32_t imageIndex) const;
  void SetImageProperties(int32_t imageIndex, const IImageProperties& properties);
  // The picture becomes the white bitmap; its object stays.
  void ClearImage(int32_t imageIndex);
  void DeleteImage(int32_t imageIndex);
  // The picture of the object the path finds (byPath; the index is then an object index, checked
  // unless the path names its object by itself, still as "ImageIndex"), else of the image index.
  // Reading an object without picture gives Unknown; setting one changes nothing.
  TXlsImgType GetImage(int32_t imageIndex, std::u16string_view objectPath, TStream& stream, bool byPath) const;
  void SetImage(int32_t imageIndex, std::vector<uint8_t> data, TXlsImgType type, bool byPath,
                std::u16string_view objectPath);
  // The 1-based object index of the picture's object and the image index of an object's picture;
  // 0 when there is none.
  int32_t GetObjectIndexOfImage(int32_t imageIndex) const;
  int32_t GetImageIndexOfObject(int32_t objectIndex) const;

  // Drawing objects of the active sheet (XlsFileObjects.cpp), numbered from 1 in z-order (VxlErr 5
  // naming "ObjectIndex" outside them, 6 without any). An object path that starts with "\", "@"
  // or "|" finds its object by itself: the index is then not checked (see TDrawing). Anchors are
  // 1-based.
  std::u16string GetObjectName(int32_t objectIndex) const;
  int64_t GetObjectShapeId(int32_t objectIndex) const;  // -1 without property table
  // The index of the object whose shape has the id; -1 when none has.
  int32_t GetObjectIndexByShapeId(int64_t shapeId) const;
  // The objects whose anchors lie wholly inside the block (1-based), in z-order, by their index
  // and shape id; objects placed on the page rather than the cells and comment boxes are not in
  // any block.
  TExcelObjectList GetObjectsInRange(const TXlsCellRange& range) const;
  // Removes the object, or the member of a group the path finds; a comment's box takes its
  // comment with it.
  void DeleteObject(int32_t objectIndex, std::u16string_view objectPath);
  void DeleteObjectByIndex(int32_t objectIndex) { DeleteObject(objectIndex, {}); }
  TClientAnchor GetObjectAnchor(int32_t objectIndex) const;
  void SetObjectAnchor(int32_t objectIndex, std::u16string_view objectPath, const TClientAnchor& anchor);
  // What the object is, its group's members as children; withOptions adds its shape options and
  // preset geometry. By shape id: nullptr when no shape has the id.
  IShapeProperties GetObjectProperties(int32_t objectIndex, bool withOptions) const;
  IShapeProperties GetObjectPropertiesByShapeId(bool withOptions, int64_t shapeId) const;
  // The text of a shape, text box, comment box or control: a plain text (one paragraph), a rich
  // text (its runs' fonts kept) or a DrawingML text. An empty text removes the text box.
  void SetObjectText(int32_t objectIndex, std::u16string_view objectPath, std::u16string_view text);
  void SetObjectRichText(int32_t objectIndex, std::u16string_view objectPath, const TRichString& text);
  void SetObjectDrawingText(int32_t objectIndex, std::u16string_view objectPath, const TDrawingRichString& text);
  // Shape options by their id: the name (option 896), a number, a 16.16 fixed-point number, one bit
  // (0-15) of a group of flags with its use bit, a text and a hyperlink (empty ones delete).
  void SetObjectName(int32_t objectIndex, std::u16string_view objectPath, std::u16string_view name);
  void SetObjectIntProperty(int32_t objectIndex, std::u16string_view objectPath, int32_t optionId, int32_t value);
  void SetObjectFixedProperty(int32_t objectIndex, std::u16string_view objectPath, int32_t optionId, double value);
  void SetObjectFlagProperty(int32_t objectIndex, std::u16string_view objectPath, int32_t optionId, int32_t bit,
                             bool value);
  void SetObjectStringProperty(int32_t objectIndex, std::u16string_view objectPath, int32_t optionId,
                               std::u16string_view text);
  void SetObjectHyperLinkProperty(int32_t objectIndex, std::u16string_view objectPath, int32_t optionId,
                                  const THyperLink& link);
  // What ties a form control to cells: its linked cell (an option button's is its group's), a list's
  // or drop-down's input range (corners on two sheets: XlsErr 82), its macro and its scroll settings
  // (zeros for none). An address with a sheet name refers to that sheet. Kinds without the setting
  // ignore it. A macro is the name of a workbook-level name (added, with an empty formula, when
  // missing); an empty one removes the macro; its object index is not checked.
  TCellAddress GetObjectLinkedCell(int32_t objectIndex, std::u16string_view objectPath);
  void SetObjectLinkedCell(int32_t objectIndex, std::u16string_view objectPath, const TCellAddress& cell);
  TCellAddressRange GetObjectInputRange(int32_t objectIndex, std::u16string_view objectPath);
  void SetObjectInputRange(int32_t objectIndex, std::u16string_view objectPath, const TCellAddressRange& range);
  std::u16string GetObjectMacro(int32_t objectIndex, std::u16string_view objectPath) const;
  void SetObjectMacro(int32_t objectIndex, std::u16string_view objectPath, std::u16string_view macro);
  TSpinProperties GetObjectSpinProperties(int32_t objectIndex, std::u16string_view objectPath) const;
  void SetObjectSpinProperties(int32_t objectIndex, std::u16string_view objectPath, const TSpinProperties& spin);
  // The values of form controls (XlsFileControls.cpp), which follow their linked cells: a check box
  // reads 0 for an empty cell, 2 for #N/A, 1 or 0 for a value that reads as a boolean; an option
  // button is selected when the cell holds a number that rounds to its place in its group (none
  // for an empty cell or #N/A); a list's selection and a spinner's value are the cell's number
  // rounded (0 for an empty cell, #N/A, or a number outside 1..2147483646). Any other value, or no
  // linked cell, leaves the control's own state. A link to a sheet that is not there reads as an
  // empty cell. Setting changes the control (a check box takes 0, 1, or 2 for any other state) and
  // writes the linked cell in its own format: FALSE, TRUE or #N/A; the selected button's place (a
  // button unselected empties the cell that held its place); the number. Setting a value a control
  // of that kind does not have changes nothing.
  int32_t GetCheckboxState(int32_t objectIndex, std::u16string_view objectPath);
  void SetCheckboxState(int32_t objectIndex, std::u16string_view objectPath, int32_t state);
  bool GetRadioButtonState(int32_t objectIndex, std::u16string_view objectPath);
  void SetRadioButtonState(int32_t objectIndex, std::u16string_view objectPath, bool selected);
  int32_t GetObjectSelection(int32_t objectIndex, std::u16string_view objectPath);
  void SetObjectSelection(int32_t objectIndex, std::u16string_view objectPath, int32_t selection);
  int32_t GetObjectSpinValue(int32_t objectIndex, std::u16string_view objectPath);
  void SetObjectSpinValue(int32_t objectIndex, std::u16string_view objectPath, int32_t value);
  // New form controls on the active sheet at the anchor (1-based; an anchor without a value is
  // VxlErr 155 naming "anchor", even without a workbook), named when the name is not empty, their
  // caption in the text box: the new object's 1-based index. A check box takes the state; with a
  // linked cell the cell gets it too. Lists take the input range, their selection (written to the
  // linked cell when there is one) and a list box its selection type (0 one item, 1 several, 2
  // several with the extending keys); spinners and scroll bars their scroll settings (unless all
  // 0) and linked cell; a button the macro (see SetObjectMacro).
  int32_t AddCheckbox(const TClientAnchor& anchor, const TRichString& caption, int32_t state,
                      const TCellAddress& linkedCell, std::u16string_view name);
  int32_t AddRadioButton(const TClientAnchor& anchor, const TRichString& caption, std::u16string_view name);
  int32_t AddGroupBox(const TClientAnchor& anchor, const TRichString& caption, std::u16string_view name);
  int32_t AddLabel(const TClientAnchor& anchor, const TRichString& caption, std::u16string_view name);
  int32_t AddButton(const TClientAnchor& anchor, const TRichString& caption, std::u16string_view name,
                    std::u16string_view macro);
  int32_t AddComboBox(const TClientAnchor& anchor, std::u16string_view name, const TCellAddress& linkedCell,
                      const TCellAddressRange& inputRange, int32_t selection);
  int32_t AddListBox(const TClientAnchor& anchor, std::u16string_view name, const TCellAddress& linkedCell,
                     const TCellAddressRange& inputRange, int32_t selectionType, int32_t selection);
  int32_t AddSpinButton(const TClientAnchor& anchor, std::u16string_view name, const TCellAddress& linkedCell,
                        const TSpinProperties& spin);
  int32_t AddScrollBar(const TClientAnchor& anchor, std::u16string_view name, const TCellAddress& linkedCell,
                       const TSpinProperties& spin);

  // Formulas that reach beyond one cell (XlsFileLinks.cpp). The formula cells of the active sheet
  // that carry a data table, in the order of its formula list (1-based).
  std::vector<TCellAddress> GetDataTableCells() const;
  // The data table starting at the cell of the sheet (all 1-based; XlsErr 34 for a sheet outside):
  // its interior and input cells, a null range and empty inputs when none starts there.
  bool GetDataTable(int32_t sheet, int32_t row, int32_t col, TXlsCellRange& range, TOneCellRef& rowInput,
                    TOneCellRef& colInput) override;
  // The block (1-based) of the active sheet becomes a data table over the input cells (an empty
  // one for a table of one input).
  void SetDataTable(const TXlsCellRange& range, const TOneCellRef& rowInput, const TOneCellRef& colInput);
  // The other workbooks the formulas refer to, numbered from 1 (VxlErr 5 naming "Index" outside
  // them): every external reference entry but the workbook's own.
  int32_t GetLinkedFileCount() const;
  std::u16string GetExternalLink(int32_t index) const;
  // XlsErr 61 for an empty name, 60 for one of more than 255 characters.
  void SetExternalLink(int32_t index, std::u16string_view fileName);
  // After a recalculation (when needed): the formulas of the active sheet (or only those over
  // other workbooks) become their results, keeping their formats.
  void ConvertFormulasToValues(bool onlyExternal);
  // After a recalculation (when needed): every defined name over another workbook goes.
  void DeleteExternalNames();
  // The measured width of the default font, kept for display scaling.
  TCachedFontWidth GetCachedFontWidth() const;
  void SetCachedFontWidth(const TCachedFontWidth& width);

  // Document properties (XlsFileProperties.cpp). A property id is that of the summary property set
  // as it is, or that of the document-summary set plus 65535. The standard properties are the core
  // and extended properties when the workbook has them (read from a package, or made by the first
  // SetDocumentProperty from the values shown until then), else those of the property sets of the
  // opened binary file. A save as .xls writes the property sets from the properties the workbook
  // holds; a save as .xlsx takes the values of the property sets where the workbook holds none.
  std::u16string GetOle2DocumentProperty(TPropertyId id) const;
  std::u16string GetDocumentProperty(TPropertyId id) const;
  // supportedOnly: only ids 2 to 8, 12, 65537, 65549, 65550, 65562 and 65564.
  std::vector<TPropertyId> GetDocumentPropertyIds(bool supportedOnly) const;
  void SetDocumentProperty(TPropertyId id, std::u16string_view text);
  // An empty record (type Other) when there is no property of that name.
  TDocumentCustomProperty GetCustomDocumentProperty(std::u16string_view name) const;
  // Adds or replaces the property; an empty value removes it.
  void SetCustomDocumentProperty(std::u16string_view name, TDocumentCustomPropertyType type,
                                 std::u16string_view value, int32_t propertyId);
  // By ascending property id.
  std::vector<std::u16string> GetCustomDocumentPropertyNames() const;
  // Every standard and custom property, and the property sets of the kept streams.
  void RemoveAllDocumentProperties();
  // A package save writes the stored creation date rather than the time of the save: on for a
  // package read with one, off for properties made anew (false without core properties). Setting
  // it makes the core properties from the values shown when there are none.
  bool GetPreserveCreationDate() const;
  void SetPreserveCreationDate(bool value);
  // The application kind that last saved the file (0 to 3, from the globals' BOF).
  int32_t GetXlsBiffVersion() const;

  // Sheets.
  int32_t GetActiveSheet() const override { return activeSheet_; }
  void SetActiveSheet(int32_t sheet) override;
  int32_t GetSheetCount() const override;
  int32_t GetVisibleSheetCount() const override;
  int32_t GetSheetListCount() const override;
  std::u16string GetSheetName(int32_t sheet) const override;
  int32_t FindSheetIndex(std::u16string_view name, bool raiseIfMissing) const override;
  std::u16string GetActiveSheetName() const override;
  std::u16string GetActiveSheetByName() const override { return GetActiveSheetName(); }
  void SetActiveSheetName(std::u16string_view name) override;
  void SetActiveSheetByName(std::u16string_view name) override;
  std::u16string GetActiveSheetCodeName() const override;
  void SetActiveSheetCodeName(std::u16string_view name) override;
  TXlsSheetVisible GetSheetVisible(int32_t sheet) const override;
  TXlsSheetVisible GetActiveSheetVisible() const override;
  void SetActiveSheetVisible(TXlsSheetVisible value) override;
  TSheetType GetSheetTypeOfSheet(int32_t sheet) const override;
  int32_t GetFirstSheetVisible() const override;
  void SetFirstSheetVisible(int32_t sheet) override;
  bool GetSheetSelected(int32_t sheet) const override;
  void SetSheetSelected(int32_t sheet, bool value) override;
  using TExcelFile::InsertAndCopySheets;
  void InsertAndCopySheets(int32_t copyFrom, int32_t insertBefore, int32_t count, TExcelFile* source) override;
  // Copies of the sheets of another workbook object (1-based, in the order given) inserted before
  // insertBefore, under their own names (see TWorkbook::CopySheetsFrom). Source missing or this
  // workbook: VxlErr 52; the copies may bring the sheets to at most 16384.
  void CopySheetsFromFile(const std::vector<int32_t>& sheets, int32_t insertBefore, TExcelFile* source);
  void ClearSheet() override;
  void DeleteSheet(int32_t count) override;

  // Cell values.
  TCellValue GetCellValue(int32_t row, int32_t col, int32_t& xf) const override;
  TCellValue GetCellValueOnSheet(int32_t sheet, int32_t row, int32_t col, int32_t& xf) const override;
  TCellValue GetCellValueByIndexOnSheet(int32_t sheet, int32_t row, int32_t index, int32_t& xf) const override;
  void SetCellValue(int32_t row, int32_t col, const TCellValue& value, int32_t xf) override;
  void SetCellValueOnSheet(int32_t sheet, int32_t row, int32_t col, const TCellValue& value, int32_t xf) override;
  // Whether a value can be set into the cell of the active sheet alone (1-based): false inside an array formula's
  // block of more than one cell and inside a data table, where SetCellValue refuses (XlsErr 69, 68).
  bool CanSetCellAlone(int32_t row, int32_t col) const;
  // The text the cell of the active sheet (1-based) holds once `text` is set there as a text value keeping its
  // format: in a table's header row the name its column then takes (made unique within the table, see
  // XlsFileTables.cpp), elsewhere the text itself.
  std::u16string TextHeldAfterSetting(int32_t row, int32_t col, std::u16string_view text) const;
  // Renames the table of that name (on any sheet; case ignored): the formulas that name it name it by
  // its new name, and so does every pivot cache whose source it is, a package's and a .xls's alike
  // (XlsFileTables.cpp). False when no table has the name; XlsErr 55 for a new name no table may carry
  // or that another table or a defined name has.
  bool RenameTable(std::u16string_view name, const std::u16string& newName);
  TCellValue ConvertStringToCellValue(const TRichString& text, int32_t& xf,
                                      const std::vector<std::u16string>& dateFormats) override;
  void SetCellFromString(int32_t row, int32_t col, const TRichString& text, int32_t xf,
                         const std::vector<std::u16string>& dateFormats) override;
  TRichString GetCellString(int32_t row, int32_t col, TUIColor& color) const override;
  // The same text for a grid, with fillAt the index in it of the character that the cell's number
  // format repeats to fill the cell's width ("* " of an accounting format), -1 when there is none.
  TRichString GetCellString(int32_t row, int32_t col, TUIColor& color, int32_t& fillAt) const;
  // What a grid needs of a cell beside its text, found by the same single look-up: the number shown
  // (a formula's result), whether it is a number or a date-time, and whether the cell's format is the
  // general one.
  struct TCellShown {
    TCellValueKind Kind = TCellValueKind::Empty;  // of the value shown: a formula's is its result's
    double Number = 0;
    bool GeneralFormat = true;
  };
  TRichString GetCellString(int32_t row, int32_t col, TUIColor& color, int32_t& fillAt, TCellShown& shown) const;
  std::u16string GetCellHtml(int32_t row, int32_t col, THtmlVersion version, bool useCss) const override;
  void SetCellFromHtml(int32_t row, int32_t col, std::u16string_view html, int32_t xf) override;
  using TExcelFile::CopyCell;
  void CopyCell(TExcelFile* source, int32_t sourceSheet, int32_t destSheet, int32_t sourceRow, int32_t sourceCol,
                int32_t destRow, int32_t destCol, TRangeCopyMode mode) override;
  TVxlFormat GetFormat(int32_t xf) const override;
  int32_t AddFormat(const TVxlFormat& format) override;
  int32_t GetFormatCount() const override;
  int32_t GetCellFormat(int32_t row, int32_t col) const override;
  int32_t GetCellFormatOnSheet(int32_t sheet, int32_t row, int32_t col) const override;
  std::u16string GetCellEffectiveFormatCode(int32_t sheet, int32_t row, int32_t col) const override;
  std::u16string GetNumberFormatText(int32_t formatId) const override;

  // Formats of cells, blocks, rows and columns (XlsFileFormats.cpp).
  void SetFormat(int32_t xf, const TVxlFormat& format) override;
  void SetFont(int32_t index, const TVxlFont& font) override;
  void SetCellFormat(int32_t row, int32_t col, int32_t xf) override;
  void SetCellFormatInRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t xf) override;
  void ApplyFormatToRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, const TVxlFormat& format,
                          const TVxlApplyFormat& mask, bool exteriorOnly) override;
  TVxlFormat GetConditionalFormat(const TVxlFormat& baseFormat, int32_t row, int32_t col) const override;
  int32_t GetColCountOnSheet(int32_t sheet, bool includeColumnRecords) const override;
  bool IsEmptyRow(int32_t row) const override;
  bool IsEmptyColumn(int32_t col) const override;
  int32_t GetRowFormat(int32_t row) const override;
  int32_t GetRowFormatOnSheet(int32_t sheet, int32_t row) const override;
  void SetRowFormat(int32_t row, int32_t xf, bool resetCells) override;
  void ApplyRowFormat(int32_t row, const TVxlFormat& format, const TVxlApplyFormat& mask, bool applyToCells) override;
  int32_t GetColFormat(int32_t col) const override;
  int32_t GetColFormatOnSheet(int32_t sheet, int32_t col) const override;
  void SetColFormat(int32_t col, int32_t xf, bool resetCells) override;
  void SetColFormatInRange(int32_t col1, int32_t col2, int32_t xf, bool resetCells) override;
  void ApplyColFormat(int32_t col, const TVxlFormat& format, const TVxlApplyFormat& mask, bool applyToCells) override;
  int32_t GetRowOptions(int32_t row) const override;
  void SetRowOptions(int32_t row, int32_t options) override;
  int32_t GetColOptions(int32_t col) const override;
  void SetColOptions(int32_t col, int32_t options) override;

  // Named styles (XlsFileStyles.cpp).
  std::u16string GetStyleName(int32_t index) const override;
  TVxlFormat GetStyleByIndex(int32_t index) const override;
  TVxlFormat GetStyle(std::u16string_view name, bool asCellFormat) const override;
  void RenameStyle(std::u16string_view oldName, std::u16string_view newName) override;
  void SetStyle(std::u16string_view name, const TVxlFormat& format) override;
  void DeleteStyle(std::u16string_view name) override;
  std::u16string GetBuiltInStyleName(int32_t id, int32_t level) const override;
  bool TryGetBuiltInStyleType(std::u16string_view name, int32_t& id, int32_t& level) const override;

  // Rows and columns.
  int32_t GetRowCount() const override;
  int32_t GetColCount() const override;
  int32_t GetColCountOfCells() const override;
  int32_t GetColCountInRow(int32_t row) const override;
  int32_t GetColCountInRowOnSheet(int32_t sheet, int32_t row) const override;
  int32_t GetColFromIndex(int32_t row, int32_t index) const override;
  int32_t GetIndexFromCol(int32_t row, int32_t col) const override;
  int32_t GetColFromIndexOnSheet(int32_t sheet, int32_t row, int32_t index) const override;
  int32_t GetIndexFromColOnSheet(int32_t sheet, int32_t row, int32_t col) const override;
  int32_t GetRowHeight(int32_t row) const override;
  int32_t GetRowHeightOnSheet(int32_t sheet, int32_t row, bool hiddenAsZero) const override;
  void SetRowHeight(int32_t row, int32_t height) override;
  bool GetRowHidden(int32_t row) const override;
  bool GetRowHiddenOnSheet(int32_t sheet, int32_t row) const override;
  bool GetAutoFilterCriteriaRows(int32_t sheet, int32_t& firstRow, int32_t& lastRow) const override;
  void SetRowHidden(int32_t row, bool hidden) override;
  bool GetAutoRowHeight(int32_t row) const override;
  void SetAutoRowHeight(int32_t row, bool automatic) override;
  int32_t GetColWidth(int32_t col) const override;
  int32_t GetColWidthOrZero(int32_t col, bool hiddenAsZero) const override;
  int32_t GetColWidthOnSheet(int32_t sheet, int32_t col, bool hiddenAsZero) const override;
  void SetColWidth(int32_t col, int32_t width) override;
  bool GetColHidden(int32_t col) const override;
  void SetColHidden(int32_t col, bool hidden) override;
  void SetColWidthInRange(int32_t col1, int32_t col2, int32_t width) override;
  void SetColHiddenInRange(int32_t col1, int32_t col2, bool hidden) override;
  // The column runs of a sheet that touch col1..col2, whole, with 1-based columns.
  std::vector<TColumnBlock> GetColumnBlocks(int32_t sheet, int32_t col1, int32_t col2) const;
  // The widths, options and formats of count columns of a sheet of source (this workbook too) from
  // sourceCol on, given to the active sheet's columns from destCol on; destination columns the
  // source has no run for lose theirs.
  void CopyColumnsFrom(const TXlsFile& source, int32_t sourceSheet, int32_t sourceCol, int32_t destCol, int32_t count);
  int32_t GetDefaultRowHeight() const override;
  int32_t GetDefaultColWidth() const override;
  void SetDefaultRowHeight(int32_t height) override;
  bool GetDefaultRowHeightAutomatic() const override;
  void SetDefaultRowHeightAutomatic(bool value) override;
  bool GetDefaultRowHidden() const override;
  void SetDefaultRowHidden(bool value) override;
  void SetDefaultColWidth(int32_t width) override;
  int32_t GetColCountOfColumnRecords() const override;

  // Autofit of the active sheet's rows and columns (XlsFileAutofit.cpp): measured with the
  // registered render engine; drawing objects stay where they are (none are anchored to cells yet).
  void AutofitRows(int32_t row1, int32_t row2, int32_t firstCol, int32_t lastCol, bool includeManual,
                   bool keepAutomatic, double factor, int32_t added, int32_t minimum, int32_t maximum,
                   int32_t mergedMode) override;
  void AutofitCols(int32_t col1, int32_t col2, int32_t firstRow, int32_t lastRow, bool ignoreStrings, double factor,
                   int32_t added, int32_t minimum, int32_t maximum, int32_t mergedMode) override;
  void AutofitRowsOnWorkbook(bool includeManual, bool keepAutomatic, double factor, int32_t added, int32_t minimum,
                             int32_t maximum, int32_t mergedMode) override;
  void AutofitSheet(bool keepRowsAutomatic, bool keepColsAutomatic, double factor, int32_t added, int32_t rowMinimum,
                    int32_t rowMaximum, int32_t colMinimum, int32_t colMaximum, int32_t mergedMode) override;
  bool SetRowAutofitInfo(int32_t row, bool value, double factor, int32_t added, int32_t minimum, int32_t maximum,
                         bool which) override;
  void SetColAutofitInfo(int32_t col, uint8_t flag, double factor, int32_t added, int32_t minimum, int32_t maximum,
                         bool selector) override;
  void SetColWidthRaw(int32_t col, int32_t width) override;
  void FitAnchorToText(const TRichString& text, bool noShrink, TClientAnchor& result, const TClientAnchor& source,
                       double added, double factor, double aspectRatio) override;
  double GetAutofitCellMargin() const override { return autofitCellMargin_; }
  void SetAutofitCellMargin(double value) override { autofitCellMargin_ = value; }

  // Merged cells.
  bool GetMergedCellRange(int32_t row, int32_t col, TXlsCellRange& range) const override;
  int32_t GetCellMergedListCount() const override;
  TXlsCellRange GetMergedRangeByIndex(int32_t index) const override;
  TXlsCellRange GetNextMergedRange(int32_t& index, int32_t& record) const override;
  void MergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2) override;
  void UnMergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2) override;
  void UnMergeCellsInRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool onlyContained) override;

  // Defined names (XlsFileNames.cpp).
  int32_t GetNamedRangeCount() const override;
  TXlsNamedRange GetNamedRange(int32_t index) const override;
  TXlsNamedRange GetNamedRangeByName(std::u16string_view name, int32_t rangeSheet) const override;
  TXlsNamedRange GetNamedRangeByNameInScope(std::u16string_view name, int32_t rangeSheet,
                                            int32_t scope) const override;
  int32_t AddNamedRange(const TXlsNamedRange& range) override;
  void SetNamedRange(int32_t index, const TXlsNamedRange& range) override;
  void DeleteNamedRange(int32_t index) override;
  std::vector<bool> GetUsedNamedRanges() const override;

  // Outlines and the selection of the active sheet (XlsFileOutline.cpp).
  bool GetOutlineSummaryRowsBelowDetail() const override;
  void SetOutlineSummaryRowsBelowDetail(bool value) override;
  bool GetOutlineSummaryColsRightOfDetail() const override;
  void SetOutlineSummaryColsRightOfDetail(bool value) override;
  bool GetOutlineAutomaticStyles() const override;
  void SetOutlineAutomaticStyles(bool value) override;
  int32_t GetRowOutlineLevel(int32_t row) const override;
  void SetRowOutlineLevel(int32_t row1, int32_t row2, int32_t level) override;
  int32_t GetColOutlineLevel(int32_t col) const override;
  void SetColOutlineLevel(int32_t col1, int32_t col2, int32_t level) override;
  bool IsRowOutlineNode(int32_t row) const override;
  bool IsColOutlineNode(int32_t col) const override;
  bool IsRowOutlineNodeCollapsed(int32_t row) const override;
  bool IsColOutlineNodeCollapsed(int32_t col) const override;
  void CollapseOutlineRows(int32_t level, int32_t collapseMode, int32_t row1, int32_t row2) override;
  void CollapseOutlineCols(int32_t level, int32_t collapseMode, int32_t col1, int32_t col2) override;
  void SetRowOutlineNodeCollapsed(int32_t row, bool collapsed) override;
  void SetColOutlineNodeCollapsed(int32_t col, bool collapsed) override;
  void SetSelection(const std::vector<TXlsCellRange>& ranges) override;
  std::vector<TXlsCellRange> GetSelection() const override;

  // The active sheet's window and the workbook window (XlsFileWindow.cpp).
  bool GetShowFormulaText() const override;
  void SetShowFormulaText(bool value) override;
  bool GetShowGridLines() const override;
  void SetShowGridLines(bool value) override;
  bool GetShowGridHeaders() const override;
  void SetShowGridHeaders(bool value) override;
  TExcelColor GetGridLinesColor() const override;
  void SetGridLinesColor(const TExcelColor& color) override;
  bool GetHideZeroValues() const override;
  void SetHideZeroValues(bool value) override;
  TSheetType GetSheetType() const override;
  bool IsChartSheet() const override;
  std::shared_ptr<TExcelChart> GetChart(int32_t objectIndex, std::u16string_view objectPath = {}) override;
  int32_t GetSheetWindowOptions() const override;
  void SetSheetWindowOptions(int32_t options) override;
  int32_t GetWorkbookWindowOptions() const override;
  void SetWorkbookWindowOptions(int32_t options) override;
  void SetPaneTopLeftCell(TPanePosition pane, int32_t row, int32_t col) override;
  TCellAddress GetPaneTopLeftCell(TPanePosition pane) const override;
  void FreezePanes(const TCellAddress& cell) override;
  TCellAddress GetFrozenPanes() const override;
  void SplitWindow(int32_t horizontal, int32_t vertical) override;
  void GetSplitWindow(int32_t& horizontal, int32_t& vertical) const override;
  int32_t GetSheetZoom() const override;
  void SetSheetZoom(int32_t percent) override;
  TExcelColor GetSheetTabColor() const override;
  void SetSheetTabColor(const TExcelColor& color) override;

  // Counts and defaults.
  bool GetStoreEmptyStrings() const override { return storeEmptyStrings_; }
  void SetStoreEmptyStrings(bool value) override { storeEmptyStrings_ = value; }
  int32_t GetFontCount() const override;
  TVxlFont GetDefaultFont() const override;
  TVxlFont GetDefaultStyleFont() const override;
  double GetColWidthCorrection() const override { return colWidthCorrection_; }
  void SetColWidthCorrection(double value) override;
  double GetRowHeightCorrection() const override { return rowHeightCorrection_; }
  void SetRowHeightCorrection(double value) override;
  int32_t GetStyleCount() const override;
  std::vector<bool> GetUsedPaletteColors() const override;

  // Recalculation.
  TRecalcMode GetRecalcMode() const override { return recalcMode_; }
  void SetRecalcMode(TRecalcMode mode) override;
  bool GetInvalidateFormulas() const override { return formulasInvalid_; }
  void SetInvalidateFormulas(bool value) override;
  void Recalc(bool forced) override;
  bool IsRecalculating() const override { return recalculating_; }
  TCellValue RecalcCell(int32_t sheet, int32_t row, int32_t col, bool forced) override;
  std::unique_ptr<TUnsupportedFormulaList> RecalcCollectingUnsupported() override;
  TCellValue EvaluateFormula(std::u16string_view formula, bool forced) override;
  std::vector<TCellAddressRange> EvaluateFormulaAsRanges(std::u16string_view formula, bool forced, int32_t sheet,
                                                         int32_t row, int32_t col) override;
  // The calculation stack a user-defined function's argument readers use; emptied by Recalc.
  void PushCalcState(TCalcState& calcState, uint8_t options) override;
  void PopCalcState() override;
  void GetCalcState(TCalcStateAndStack& state) const override;
  // Attaches (or with nullptr detaches) the list the formulas that cannot be evaluated go to.
  void SetUnsupportedFormulaList(TUnsupportedFormulaList* list) { collecting_ = list; }

  // Workbook options (XlsFileOptions.cpp). Iterative calculation of circular references: on or
  // off, at most how many passes, and the largest change of a result that ends the passes early.
  bool GetOptions1904Dates() const override;
  void SetOptions1904Dates(bool value) override;
  bool GetOptionsIterate() const override;
  void SetOptionsIterate(bool value) override;
  int32_t GetOptionsIterateCount() const override;
  void SetOptionsIterateCount(int32_t value) override;
  double GetOptionsIterateDelta() const override;
  void SetOptionsIterateDelta(double value) override;
  // Calculated numbers are stored rounded as their cells' formats show them.
  bool GetOptionsPrecisionAsDisplayed() const override;
  void SetOptionsPrecisionAsDisplayed(bool value) override;
  bool GetOptionsR1C1() const override;
  void SetOptionsR1C1(bool value) override;
  bool GetOptionsSaveExternalLinkValues() const override;
  void SetOptionsSaveExternalLinkValues(bool value) override;
  int32_t GetOptionsMultithreadRecalc() const override;
  void SetOptionsMultithreadRecalc(int32_t value) override;
  bool GetOptionsForceFullRecalc() const override;
  void SetOptionsForceFullRecalc(bool value) override;
  bool GetOptionsAutoCompressPictures() const override;
  void SetOptionsAutoCompressPictures(bool value) override;
  bool GetOptionsCheckCompatibility() const override;
  void SetOptionsCheckCompatibility(bool value) override;
  bool GetOptionsBackupFile() const override;
  void SetOptionsBackupFile(bool value) override;
  int32_t GetOptionsCalcMode() const override;
  void SetOptionsCalcMode(int32_t value) override;
  // A scale factor and a recalculation flag kept for callers (1 and true at first); nothing in the
  // engine reads them, and views of this object take this object's.
  double GetAuxScaleFactor() const { return auxScaleFactor_; }
  void SetAuxScaleFactor(double value) { auxScaleFactor_ = value; }
  bool GetRecalcAuxFlag() const { return recalcAuxFlag_; }
  void SetRecalcAuxFlag(bool value) { recalcAuxFlag_ = value; }

  // What the formula engine reads.
  TCellList* GetSheetCells(int32_t sheet) const override;
  TExcelFile* GetLinkedFile(std::u16string_view) const override { return nullptr; }
  // The cached values of the linked workbook the entry names, read through a workbook built on first
  // use and kept while this workbook is open (XlsFileLinks.cpp).
  IEvaluationWorkbook* GetCachedLinkedFile(int32_t externSheet) const override;
  // The tables of the package's sheets as formulas find them, and the formulas kept as their text
  // for their table references read into tokens (XlsFileTables.cpp).
  uint64_t EvaluationTablesVersion() override;
  const TEvaluationTable* FindEvaluationTable(std::u16string_view name) override;
  const TEvaluationTable* EvaluationTableAt(int32_t sheet, int32_t row, int32_t col) override;
  bool RowFilteredByTable(int32_t sheet, int32_t row) override;
  bool HasTableFilterOnSheet(int32_t sheet) override;
  bool HasTable(std::u16string_view name) override;
  // A name a package's formula uses that nothing defines and a table bears reads as the table's data
  // rows: the package's formulas are read before its tables are.
  TParsedTokenList* GetNamedRangeTokens(int32_t nameIndex, std::u16string& text, bool& missing,
                                        bool& isFunction) override;
  std::unique_ptr<TParsedTokenList> TableFormulaTokens(std::u16string_view text, int32_t sheet, int32_t row, int32_t col,
                                                       bool ofName) override;
  void AddUnsupportedFormula(int32_t code, std::u16string_view text) override;
  bool IsCollectingUnsupportedFormulas() const override { return collecting_ != nullptr; }
  void SetUnsupportedFormulaCell(std::u16string_view sheetName, int32_t row, int32_t col) override;
  // Defined names and external references: the globals' (TGlobalsExcelFile).
  TWorkbookGlobals& FormulaGlobals() const override { return Globals(); }
  // User-defined functions: this workbook's, then those of every workbook of the process.
  void AddUserDefinedFunction(TUserDefinedFunctionScope scope, int32_t location,
                              std::unique_ptr<TUserDefinedFunction> function) override;
  void ClearUserDefinedFunctions(TUserDefinedFunctionScope scope) override;
  bool IsUserDefinedFunction(std::u16string_view name, int32_t& location) const override;
  bool GetUserFunction(std::u16string_view name, int32_t& location, std::u16string& internalName) const override;
  bool GetUserFunctionByInternalName(std::u16string_view internalName, std::u16string& name) const override;
  void EvaluateUserDefinedFunction(std::u16string_view name, const TUdfEventArgs& args, TFormulaValue& result,
                                   std::vector<TFormulaValue>& arguments) override;

  // The workbook's fonts, for the runs of rich texts.
  TVxlFont GetFont(int32_t index) override;
  int32_t AddFont(const TVxlFont& font) override;

  // Colours resolve through the open workbook's palette (entries 1..56) and theme.
  TUIColor GetColorPalette(int32_t index) override;
  int32_t GetNearestColorIndex(TUIColor color) override;
  TDrawingColor GetThemeColor(TThemeColor theme) override;
  int32_t GetPaletteVersion() override;
  // Entry 1..56; VxlErr 2 without an open workbook.
  void SetColorPalette(int32_t index, TUIColor color);
  // The first palette entry nearest to the colour (an exact one ends the search). With used (one
  // flag per entry number, entries 0..2 marked first), the nearest free entry becomes exactly the
  // colour unless one matched; the entry returned is marked. Only flags inside used are touched.
  int32_t MatchPaletteColor(TUIColor color, std::vector<bool>* used);
  bool PaletteContainsColor(const TExcelColor& color);
  // The colours the cell formats use that the palette lacks go into entries from 3 on that no
  // format uses, so that a .xls keeps them exactly.
  void OptimizeColorPalette();
  // The theme colour (0..11) nearest in hue and saturation, with the tint that gives the colour's
  // luminance; VxlErr 2 without an open workbook.
  TThemeColor GetNearestThemeColor(TUIColor color, double& tint);

  // The workbook's theme: the built-in one in a new workbook, else the file's. GetTheme shares it;
  // the copy is independent (a clone: no name, version 0). Every change drops the THEME record kept from a binary file, so that
  // a save writes the theme from its model.
  ITheme GetTheme() const;
  ITheme GetThemeCopy() const;
  void SetTheme(ITheme theme);
  // VxlErr 2 without an open workbook; a theme colour as the value is VxlErr 154.
  void SetThemeColor(TThemeColor theme, const TDrawingColor& color);
  // The scheme numbers of font references: 1 the minor (body) font, 2 the major (headings) font;
  // any other scheme gives none or changes nothing.
  const TThemeFont* GetThemeFont(int32_t scheme) const;
  void SetThemeFont(int32_t scheme, std::unique_ptr<TThemeFont> font);
  // What text and shape styles of drawings need of this workbook: default font, theme, colours.
  IDrawingWorkbook& DrawingWorkbook() { return drawingWorkbook_; }
  // The workbook and font list the texts of drawing objects are read and written with.
  TObjectTextWorkbook ObjectTextWorkbook();

  // The container, for the layers above that need more than the interface.
  TWorkbook& Workbook() const { return *workbook_; }

 private:
  struct TViewOf {};
  TXlsFile(TXlsFile& source, TViewOf);
  // The object whose protection, document properties and user-defined functions these are: this
  // one, or the source of a view.
  TXlsFile& Sharer() const { return viewOf_ ? *viewOf_ : const_cast<TXlsFile&>(*this); }
  TWorkbookGlobals& Globals() const;
  // This object as the font list rich texts resolve their runs through.
  IFontList* FontList() const { return const_cast<TXlsFile*>(this); }
  // This object as the colour context of rich texts and formats (reading colours changes nothing).
  IColorContext* ColorContext() const { return const_cast<TXlsFile*>(this); }
  void CheckOpen() const;
  void CheckSheet(int32_t sheet) const;
  // An open workbook and both corners of a block inside the sheet.
  void CheckBlock(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const;
  TSheet& ActiveSheet() const;
  TSheet& SheetAt(int32_t sheet) const;
  // The active sheet's drawing with the picture at the 1-based index checked.
  TDrawing& DrawingWithImage(int32_t imageIndex) const;
  // The active sheet's drawing with the object at the 1-based index checked (as the parameter),
  // unless the path finds its object by itself.
  TDrawing& DrawingWithObject(int32_t objectIndex, std::u16string_view objectPath, VxlParam parameter) const;
  // A form control of the kind added to the active sheet's drawing at the anchor (checked first),
  // named, with the caption (its vertical alignment as given, left-aligned) and the properties
  // (optional): its 1-based index. state: a check box's state, a list box's selection type.
  int32_t AddControl(TObjTemplate kind, const TClientAnchor& anchor, const TRichString& caption, int32_t captionAlignment,
                     std::u16string_view name, int32_t state, const TObjectProperties* properties = nullptr);
  // Loaders: the format they loaded into the workbook, Automatic when the stream is not theirs.
  // encoding: the caller's, for an Excel 95 file's texts (empty: the file's code page).
  TFileFormats TryOpenXls(TStream& stream, bool tolerant, TWorkbook& target, std::vector<uint8_t>& kept,
                          std::string_view encoding);
  TFileFormats TryOpenXlsx(TStream& stream, bool tolerant, TWorkbook& target, std::vector<uint8_t>& kept);
  TFileFormats TryOpenPxl(TStream& stream, TWorkbook& target, std::vector<uint8_t>& kept);
  // A value set in the header row of a package's table renames the table's column to the cell's
  // text, one set in its totals row sets the column's totals label (XlsFileTables.cpp); sheet, row
  // and column are 1-based.
  void KeepTableColumnName(int32_t sheet, int32_t row, int32_t col);
  // The formula cell SetCellValueOnSheet makes of the tokens of a formula of one cell (1-based).
  void SetTypedFormula(TCellList& cells, int32_t sheet, int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> tokens,
                       const TSingleFormulaValue& result, int32_t xf);
  // After a block operation on the sheet (1-based): every reference to a table column it deleted
  // becomes #REF!, and the header cells of the sheet's tables give their columns' names again (a
  // new column its own, a header copied or moved in renaming its column) (XlsFileTables.cpp).
  void FinishTableEdits(int32_t sheet);
  // Every reference to the tables named, deleted with their rows or their sheet, becomes #REF!, their
  // names alone included (XlsFileTables.cpp).
  void ForgetDeletedTables(const std::vector<std::u16string>& deleted);
  // The tokens of a validation rule's formula text (without "=") read on the sheet (0-based) from
  // its top-left cell (0-based); nullptr when the engine cannot read it.
  std::unique_ptr<TParsedTokenList> ParseRuleFormulaOnSheet(std::u16string_view text, int32_t sheet, int32_t row,
                                                            int32_t col);
  // Empty rows inserted into the data rows of the sheet's (1-based) tables take each calculated
  // column's formula in that column, within the inserted block (0-based rows and columns)
  // (XlsFileTables.cpp).
  void FillCalculatedColumns(int32_t sheet, const TXlsCellRange& inserted);
  // A sheet copied from sheet sourceSheet (0-based) of the workbook `from` (this one's own, or another's)
  // to copySheet (0-based) gets a copy of each of its tables, named as Excel names a copied table,
  // with every formula of the copy that names one naming its copy (XlsFileTables.cpp).
  void CopySheetTables(const TWorkbook& from, int32_t sourceSheet, int32_t copySheet);
  // The copy at copySheet of sheet sourceSheet of `from` gets the source's conditional formats and
  // extension XML kept as text, with its formulas naming the source sheet naming the copy; what
  // names a relationship of the source's part is left out for the save to report
  // (XlsFileCopiedSheetXml.cpp).
  void CopySheetKeptXml(const TWorkbook& from, int32_t sourceSheet, int32_t copySheet);
  // The block operations of the active sheet with the tables left as they made them.
  void InsertAndCopyBlock(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t count,
                          TVxlInsertMode mode, TRangeCopyMode copyMode, TExcelFile* sourceWorkbook, int32_t sourceSheet);
  void MoveBlock(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TVxlInsertMode mode);
  // Formula texts as they read on the active sheet.
  TFormulaTextOptions ActiveSheetTextOptions() const;
  // A 1-based block as a 0-based one that holds the merged blocks of its corners.
  TXlsCellRange WidenedToMergedCells(const TXlsCellRange& range) const;
  // The SUPBOOK of the index-th linked file.
  TSupBookRecord& LinkedFile(int32_t index) const;
  // The comment setter of the cell (1-based) that both ways of addressing a comment share.
  void SetComment(int32_t row, int32_t col, const TRichString& text, std::u16string_view author,
                  const ICommentProperties& properties, bool emptyTextDeletes, bool keepText);
  void AddComment(int32_t row, int32_t col, const TRichString& text, std::u16string_view author,
                  const TCommentProperties& properties);
  // The active sheet's page setup, with a SETUP record.
  TPageSetup& ActivePageSetup() const;
  TSetupRecord& ActiveSetup() const;
  // The property set of a kept stream, read on first use; nullptr without the stream.
  const TOle2Properties* PropertySet(bool documentSummary) const;
  const TOle2Properties* PropertySetOrNone(bool documentSummary) const;
  void DropPropertySets();
  // The custom properties of the kept user-defined property set (none when it is missing or
  // damaged); a workbook opened without custom properties takes them.
  TCustomFileProps CustomPropertiesOfSets() const;
  void ReadCustomPropertiesOfSets();
  // The kept streams a .xls save writes into, and the properties a package save writes.
  std::vector<uint8_t> KeptStreamsForSave() const;
  // The storage of the kept streams (a name below the root) as a compound file of its own; no bytes
  // when they hold no storage of that name.
  std::vector<uint8_t> KeptStorage(std::u16string_view name) const;
  // The storage of an embedded object, as KeptStorage gives it; no bytes when the kept streams
  // cannot give it whole (a damaged chain of sectors): a package save then writes the object as its
  // picture alone and reports it, and saves the rest of the workbook.
  std::vector<uint8_t> EmbeddedObjectStorage(std::u16string_view name) const;
  // The core and extended properties, made from the values shown when the workbook has none.
  TPackageProperties& HeldProperties();
  TPackageProperties PropertiesForPackage() const;
  // A new one-sheet workbook holding the delimited text of the stream.
  void OpenText(TStream& stream, char16_t delimiter, int32_t firstRow, int32_t firstCol,
                const std::vector<ColumnImportType>& columnTypes, const std::vector<std::u16string>& dateFormats,
                std::string_view encoding, bool detectBom);
  // Stores one imported field by the import type of its position; false when it was skipped. In
  // virtual mode the field goes to the cell-read event instead, and stop tells that the handler
  // emptied the sheet to go on with.
  bool StoreTextField(int32_t row, int32_t col, size_t position, const std::u16string& field,
                      const std::vector<ColumnImportType>& columnTypes, const std::vector<std::u16string>& dateFormats,
                      bool& stop);
  // Virtual mode: the start event over the active sheet's name; true when the handler chose
  // another sheet (nothing is read).
  bool VirtualTextDeclined();
  // The export range: the given one, or the used range of the active sheet when it is empty.
  TXlsCellRange ExportRange(const TXlsCellRange& range) const;
  // The cell's format as shown: its own, else its row's, else its column's.
  int32_t EffectiveXF(int32_t row, int32_t col) const;
  // Tells each sheet's formulas which workbook and sheet they are calculated in.
  void BindSheets();
  void TakeOver(std::shared_ptr<TWorkbook> workbook, std::vector<uint8_t> kept, TFileFormats format);
  TFileFormats ResolveSaveFormat(std::u16string_view fileName, TFileFormats format, bool& isTemplate) const;
  // Writes in the format resolved from the name, with the template flag it implies.
  void WriteResolved(TStream& stream, std::u16string_view fileName, TFileFormats format, char16_t delimiter,
                     std::string_view encoding);
  void WriteWorkbook(TStream& stream, TFileFormats format, char16_t delimiter, std::string_view encoding);
  const TNumberFormatWorkbook& NumberFormatWorkbook() const;
  // The same settings without reading whether zeros are hidden (left as last set).
  TNumberFormatWorkbook& NumberFormatSettings() const;
  // The compiled number format of cell format xf for display texts (nullptr: the general format).
  const TCompiledNumberFormat* DisplayNumberFormat(int32_t xf) const;
  // The display text of number x in a cell of that format (a number cell, a formula's number result).
  TRichString NumberText(double x, const TCompiledNumberFormat* format, TUIColor& color, int32_t& fillAt,
                         TCellShown& shown) const;
  // The number format code of a cell XF (XF 0 for one outside the list).
  std::u16string NumberFormatCode(int32_t xf) const;
  // The same code as a view, of the format list or of builtIn (see TFormatRecordList::GetFormatView).
  std::u16string_view NumberFormatCodeView(int32_t xf, std::u16string& builtIn) const;
  // xf becomes a format like it whose number format is code (unchanged when it has that code).
  void AdaptNumberFormat(int32_t& xf, const std::u16string& code);
  // The XF the cell shows (see GetCellFormatOnSheet).
  int32_t EffectiveFormat(int32_t row, int32_t col) const;
  int32_t EffectiveFormatOn(const TSheet& sheet, int32_t row, int32_t col) const;
  // The XF of the column's run; -1 without one.
  int32_t ColumnFormat(const TSheet& sheet, int32_t col) const;
  int32_t RowHeightOn(const TSheet& sheet, int32_t row, bool hiddenAsZero) const;
  int32_t ColWidthOn(const TSheet& sheet, int32_t col, bool hiddenAsZero) const;
  // The active sheet's default-row-height setting, made when the sheet has none.
  TDefaultRowHeightRecord& DefaultRowHeightSetting();
  // The active sheet's autofit: the cell walk with the sheet's scales, and the column settings.
  TCellListAutofit AutofitOfActiveSheet();
  void ClearFormulaResults();
  // Some formula of the workbook holds no result (none read from the file, none calculated).
  bool HasFormulasWithoutResults() const;
  // One cell (0-based) of a sheet of from (1-based) to a sheet of this workbook, by the copy mode.
  void CopyCellFrom(const TXlsFile& from, int32_t sourceSheet, int32_t destSheet, int32_t row, int32_t col,
                    int32_t destRow, int32_t destCol, TRangeCopyMode mode, TFormatTranslation& formats);
  // One copy of a 0-based block of a sheet of from laid cell by cell on the active sheet from
  // (destTop, destLeft): column and row settings where whole columns or rows are copied, cells
  // with their merged blocks, hyperlinks, the auto filter, and the rules of a whole sheet (or of
  // the block, inside one sheet).
  void CopyBlockFrom(const TXlsFile& from, int32_t sourceSheet, const TXlsCellRange& block, int32_t destTop,
                     int32_t destLeft, TVxlInsertMode mode, TRangeCopyMode copyMode);
  // The name at the 0-based position as a named-range record, and the first name with the text
  // on the range sheet (0: any) and in the scope (nullptr: any).
  TXlsNamedRange NamedRangeAt(int32_t position) const;
  TXlsNamedRange FindNamedRangeRecord(std::u16string_view name, int32_t rangeSheet, const int32_t* scope) const;
  // The 0-based index of that name; -1 when there is none.
  int32_t FindNamedRangeIndex(std::u16string_view name, int32_t rangeSheet, const int32_t* scope) const;
  // The active sheet's WINDOW2, made when it has none.
  TWindow2Record& ActiveWindow2();
  class TFormatApplier;
  void ApplyToBlock(int32_t row1, int32_t col1, int32_t row2, int32_t col2, const TVxlFormat& format,
                    const TVxlApplyFormat& mask);
  bool RecalcNeeded() const;
  // The tokens of a formula text to be evaluated on the sheet (read in the class given: 0 value,
  // 1 reference); nullptr for an empty text.
  std::unique_ptr<TParsedTokenList> ParseFreeFormula(std::u16string_view formula, int32_t sheet, int32_t formulaClass);
  void ResetCalcFlags();

  class TDrawingWorkbookOf final : public IDrawingWorkbook {
   public:
    explicit TDrawingWorkbookOf(TXlsFile& file) : file_(file) {}
    TVxlFont GetDefaultFont() override { return file_.GetDefaultFont(); }
    const TTheme* GetTheme() override { return file_.GetTheme().get(); }
    IColorContext* GetColorContext() override { return &file_; }

   private:
    TXlsFile& file_;
  };

  std::shared_ptr<TWorkbook> workbook_;  // shared with the views of this object
  TXlsFile* viewOf_ = nullptr;          // a view's source
  TProtection protection_{*this};
  TDocumentProperties documentProperties_{*this};
  TDrawingWorkbookOf drawingWorkbook_{*this};
  std::vector<uint8_t> keptOle2_;  // the compound file's other streams, written back around a saved .xls
  mutable std::unique_ptr<TOle2Properties> summarySet_, documentSummarySet_;  // read from keptOle2_
  int32_t activeSheet_ = 0;        // 1-based; 0: no workbook open
  std::u16string fileName_;
  TFileFormats lastFileFormat_ = TFileFormats::Xls;
  TSaveLosses lastSaveLosses_;
  TRecalcMode recalcMode_ = TRecalcMode::WhenNeeded;
  bool formulasInvalid_ = false;
  bool storeEmptyStrings_ = false;
  bool useRIdPrefix_ = false;
  std::unique_ptr<TCustomFormulaList> functions_;  // this workbook's user-defined functions  // Open XML relationship ids "rId1" rather than "vxId1"
  double autofitCellMargin_ = 1.0;  // 1/100 inch
  double auxScaleFactor_ = 1.0;
  double colWidthCorrection_ = 1.0, rowHeightCorrection_ = 1.0;
  bool recalcAuxFlag_ = true;
  bool recalculating_ = false;
  TUnsupportedFormulaList* collecting_ = nullptr;  // not owned; attached while a recalculation collects
  TFStack<TCalcStateAndStack> calcStack_;
  std::recursive_mutex recalcLock_;
  mutable std::unique_ptr<TNumberFormatWorkbook> numberFormatWorkbook_;  // built on first use per workbook
  std::unique_ptr<TPackageTableCache> tables_;  // the tables formulas name, read on first use
  // The tables as they are now, read again when they changed.
  const TPackageTableCache& CurrentTables();
  // Reads the tokens of the cell formulas kept as their texts for their table references, and makes
  // the names formulas read for a table's name alone (before the tables were known) table references.
  void ReadTableFormulas();
  uint64_t tablesCheckedPass_ = 0;  // the recalculation pass the tables were last looked at in
  // The formulas of the names that stand for tables, by the table's name.
  std::vector<std::pair<std::u16string, std::unique_ptr<TParsedTokenList>>> tableNameFormulas_;
  // The cached values of each linked workbook, by its SUPBOOK (nullptr: none kept); SUPBOOKs are only
  // ever appended while a workbook is open.
  mutable std::map<const TSupBookRecord*, std::unique_ptr<IEvaluationWorkbook>> cachedLinkedBooks_;
  mutable int32_t numberFormatPaletteVersion_ = 0;                      // the palette it was built from
  mutable TCompiledFormatCache compiledFormats_;  // the display texts' number formats, by cell format
};

}  // namespace Vexilo
