#pragma once
// A defined name (NAME, 0x0018) and the comment record that follows it in files (NAMECMT, 0x0894).
// NAME body: option word, shortcut character, name length, formula size (cce), 2 reserved bytes,
// sheet (itab: scope + 1, 0 for the workbook), the lengths of custom menu, description, help topic
// and status bar, the name (option byte and characters), the formula (tokens, then the extra data
// of its array constants), then the four texts. A comment is written by its name record as a
// NAMECMT right after the NAME; the NAMECMT read from a file only hands its comment to the list.
//
// The four texts are read after the whole stored formula, extra data included, which is where they
// are written: the converter tells how many bytes the formula took.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Core/formula/tokens/ParsedTokenList.h"
#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class INameRecordList;
class TDeletedRanges;
class TExcelFile;
class IFormulaParsingWorkbook;
class TFunctionCache;
class IChangedSheetTest;
struct TLinePermutation;
class IExternalBookTest;
class ISheetCopyTargets;
class TReferences;
struct TXlsCellRange;
struct TXlsNamedRange;

constexpr int32_t kNameRecordId = 0x0018;
constexpr int32_t kNameCmtRecordId = 0x0894;

// Option bits of a name.
namespace NameOptions {
constexpr uint16_t Hidden = 0x0001;
constexpr uint16_t Function = 0x0002;
constexpr uint16_t VbaMacro = 0x0004;
constexpr uint16_t Procedure = 0x0008;
constexpr uint16_t BuiltIn = 0x0020;
}  // namespace NameOptions

// A new name's record as one value with named fields (written with designated initialisers).
struct TNameRecordFields {
  int32_t RecordId = kNameRecordId;
  std::u16string Name{};
  int32_t Scope = -1;  // 0-based sheet of a sheet-level name, -1 for the workbook
  uint16_t OptionFlags = 0;
  std::unique_ptr<TParsedTokenList> Formula{};  // none: no formula
  std::u16string KeyboardShortcut{};
  std::u16string Comment{};
  std::u16string Description{};
  std::u16string HelpTopic{};
  std::u16string StatusBar{};
  std::u16string CustomMenu{};
};

class TNameRecord final : public TBaseRecord {
 public:
  TNameRecord() = default;
  // A NAME body whose fields are read at once and whose formula waits for ReadFormula: the formula
  // of a name may call newer functions through names that come later in the file.
  TNameRecord(int32_t id, TBytes body);
  // Both steps at once.
  static std::unique_ptr<TNameRecord> CreateFromData(int32_t id, TBytes body, TExcelFile* workbook,
                                                     const INameRecordList* names, TFunctionCache* cache);
  static std::unique_ptr<TNameRecord> CreateNew(TNameRecordFields fields);
  // The tokens of the named range's definition (TXlsNamedRange::ToTokens) and its name, scope,
  // options and comment.
  static std::unique_ptr<TNameRecord> CreateFromNamedRange(const TXlsNamedRange& range,
                                                           IFormulaParsingWorkbook& workbook);

  // Converts the formula bytes kept by the constructor and reads the texts that follow them.
  // workbook (may be null) gives the recovery mode; names resolve "_xlfn." names. In recovery mode an
  // unreadable formula keeps its bytes and writes them back unchanged.
  void ReadFormula(TExcelFile* workbook, const INameRecordList* names, TFunctionCache* cache);
  bool FormulaPending() const { return pending_; }

  int32_t RecordId = kNameRecordId;
  std::u16string Name;
  uint16_t OptionFlags = 0;
  std::u16string KeyboardShortcut;
  int32_t NameSheetIndex = -1;  // 0-based sheet of a sheet-level name, -1 for the workbook
  std::u16string CustomMenu, Description, HelpTopic, StatusBar, Comment;
  // Added for a formula or a control that uses a name nothing defines (in a package: a control's
  // macro, a name used and defined nowhere): formulas point at its record, so it keeps its place in
  // the list and a binary save writes it, but it is none of the user's names. Not stored.
  bool AddedForUse = false;

  const TParsedTokenList& Formula() const { return formula_; }
  TParsedTokenList& Formula() { return formula_; }
  // Replaces the formula; the bytes of an unreadable one are dropped.
  void SetFormula(TParsedTokenList formula);
  // The formula could not be converted (recovery mode): the bytes after the name, formula and texts,
  // are kept as read and written back unchanged.
  bool FormulaUnreadable() const { return !pending_ && !rawTail_.empty(); }

  const std::u16string& GetName() const { return Name; }
  int32_t NameLength() const { return int32_t(Name.size()); }
  // Takes the new text unless it differs from the current one only in ASCII letter case.
  void Rename(std::u16string_view text);
  bool IsBuiltIn() const { return (OptionFlags & NameOptions::BuiltIn) != 0; }
  bool IsVbaFunction() const {
    return (OptionFlags & (NameOptions::Function | NameOptions::Procedure)) ==
           (NameOptions::Function | NameOptions::Procedure);
  }
  bool HasFormula() const { return !formula_.IsEmpty() || !rawTail_.empty(); }
  // The formula refers to a sheet or a name of another workbook (references: the workbook's table).
  bool HasExternRefs(const IExternalBookTest& references) const;

  // Sheets inserted (delta > 0) or removed (delta < 0) at firstSheet: a scope at or after it moves.
  // XlsErr 51 when a scope would pass 65531.
  void ArrangeInsertSheets(int32_t firstSheet, int32_t delta);
  // Rows (rowCount copies of the block's height, negative: deleted) or columns inserted on a sheet.
  void ArrangeInsertRange(const TXlsCellRange& block, int32_t rowCount, int32_t colCount, bool onChangedSheet,
                          const IChangedSheetTest* sheets);
  void ArrangePermuteLines(const TLinePermutation& lines, bool onChangedSheet, const IChangedSheetTest* sheets);
  void ArrangeMoveRange(const TXlsCellRange& block, int32_t destRow, int32_t destCol, bool onChangedSheet,
                        const IChangedSheetTest* sheets);
  // The name goes with a sheet copied to the sheet scope: its 3-D references and names follow the
  // targets, and the scope becomes that sheet.
  void ArrangeSheetRefs(ISheetCopyTargets& targets, int32_t scope);
  // The one sheet (0-based) of this workbook the formula's range lies on, -1 when the formula is no
  // single 3-D reference to one sheet of this workbook.
  int32_t GetRangeSheet(const TReferences& references) const;
  // Marks or renumbers the names the formula uses (see TDeletedRanges).
  void ArrangeDeleteRanges(TDeletedRanges& deleted);
  // The same fields and an empty formula.
  std::unique_ptr<TNameRecord> CopyWithoutFormula() const;

  // The BIFF8 NAME body (the stored formula converted with names for "_xlfn." names) and, when the
  // name has a comment, the NAMECMT body. Engine error 142 for a text over 255 characters.
  TBytes NameBody(const INameRecordList* names, bool report = false) const;
  TBytes CommentBody() const;
  // Both records; names: the list the formula's "_xlfn." names are found in.
  void Save(IDataStream& stream, const INameRecordList* names) const;

  // TBaseRecord
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  // A deep copy: the formula is cloned, not shared.
  std::unique_ptr<TBaseRecord> Clone() const override;
  int32_t GetId() const override { return RecordId; }
  // The formula's "_xlfn." names are looked up in the globals of the save data, when it has them.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  // The Pocket Excel NAME (hidden bit, name, converted formula, sheet + 1 or 0xFFFF); a name whose
  // formula Pocket Excel cannot hold is left out of the file.
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  int64_t TotalSize() const override;
  int64_t TotalSizeNoHeaders() const override;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;

 private:
  TNameRecord(const TNameRecord& other);
  TBytes StoredFormula(const INameRecordList* names) const;
  template <class TRewrite>
  void Rewrite(TRewrite rewrite);

  // ConvertTokensToBiff8 walks the list.
  mutable TParsedTokenList formula_;
  // While the formula is not read (or could not be): the body after the name as read, the token
  // size and the four text lengths of the file.
  TBytes rawTail_;
  int32_t rawTokenSize_ = 0;
  uint8_t rawTextLengths_[4] = {0, 0, 0, 0};
  bool pending_ = false;
};

// A name with option flags 0, an empty formula and empty texts.
std::unique_ptr<TNameRecord> CreateEmptyNameRecord(std::u16string name, int32_t scope);
// A workbook-level name for a function called by formulas: with unknownFunction the options 0x000B
// and the formula #NAME?, else the options 0x000E and no formula.
std::unique_ptr<TNameRecord> CreateMacroFunctionName(std::u16string name, bool unknownFunction);

class TNameCmtRecord final : public TBaseRecord {
 public:
  // The name's length at offset 12, the comment's at 14, then both texts (option byte and characters).
  TNameCmtRecord(int32_t id, TBytes body);
  TNameCmtRecord(std::u16string name, std::u16string comment) : Name(std::move(name)), Comment(std::move(comment)) {}

  std::u16string Name;
  std::u16string Comment;

  // Never kept nor written: the name record writes its comment.
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override { return nullptr; }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TNameCmtRecord>(Name, Comment); }
  int32_t GetId() const override { return kNameCmtRecordId; }
  void SaveToStream(IDataStream&, TSaveData*, int32_t) const override {}
  int64_t TotalSize() const override { return 0; }
  int64_t TotalSizeNoHeaders() const override { return 0; }
  // Hands the comment to the globals' name list; the record is freed.
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
};

}  // namespace Vexilo
