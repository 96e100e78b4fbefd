// Copies of a sheet of another workbook. Everything of the copy that holds an index into its
// workbook's tables is translated into this workbook's: the cell, row and column formats become
// equal formats of this workbook, the strings already went to this workbook's shared strings, and
// every formula's 3-D references, external references and defined names are re-pointed. A
// reference to the copied sheet follows the copy; a reference to other sheets finds sheets of the
// same names here, and becomes #REF! when there are none; a name goes with the copy as a name of
// the new sheet (a workbook-level macro function name, or one without formula, stays workbook-level).
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Core/cells/FontList.h"
#include "Core/cells/VxlFormat.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/Ref3dToken.h"
#include "Core/formula/ReferenceRewriting.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// The filter-database name, which a sheet copied from another workbook does not bring along.
constexpr char16_t kFilterDatabase = 13;

// Each format of the source workbook, added once to the target as an equal format.
class TXFTranslation {
 public:
  TXFTranslation(const TWorkbookGlobals& source, TWorkbookGlobals& dest) : source_(source), dest_(dest) {}
  int32_t operator()(int32_t xf) {
    if (const auto found = map_.find(xf); found != map_.end()) return found->second;
    const int32_t own = AddFormat(source_.GetCellFormat(xf), dest_.Tables());
    map_.emplace(xf, own);
    return own;
  }

 private:
  const TWorkbookGlobals& source_;
  TWorkbookGlobals& dest_;
  std::unordered_map<int32_t, int32_t> map_;
};

// The fonts of rich-text runs, by font index, in one workbook.
class TFontsOf final : public IFontList {
 public:
  explicit TFontsOf(TFontRecordList& fonts) : fonts_(fonts) {}
  TVxlFont GetFont(int32_t index) override { return fonts_.GetFont(index); }
  int32_t AddFont(const TVxlFont& font) override { return fonts_.AddFont(font); }

 private:
  TFontRecordList& fonts_;
};

// The texts with rich-text runs name their fonts by the source's font indexes: they are written
// again with this workbook's fonts.
void TranslateRichTexts(const TCellList& source, TFontRecordList& sourceFonts, TCellList& copy,
                        TFontRecordList& destFonts) {
  std::vector<std::pair<int32_t, int32_t>> rich;
  for (int32_t r = 0; r < copy.RowCount(); ++r)
    if (const TCellRow* row = copy.GetRow(r))
      for (const TCell& c : row->Cells)
        if (c.Kind == TCellKind::String && !c.Payload.Entry->RichRuns().empty()) rich.emplace_back(r, c.Col);
  TFontsOf from(sourceFonts), to(destFonts);
  for (const auto& [row, col] : rich) copy.SetValue(row, col, source.GetValue(row, col, &from), -1, &to);
}

// Where the references and names of the source sheet's formulas point in the copy.
class TCrossWorkbookTargets final : public ISheetCopyTargets {
 public:
  TCrossWorkbookTargets(const TWorkbookGlobals& source, TWorkbookGlobals& dest, int32_t sourceSheet, int32_t destSheet)
      : source_(source), dest_(dest), sourceSheet_(sourceSheet), destSheet_(destSheet) {}

  int32_t CopiedExternSheet(int32_t externSheet) override {
    if (externSheet < 0 || externSheet >= source_.References.ExternRefCount()) return externSheet;
    const int32_t copied = dest_.References.CopyRefFrom(source_.References, externSheet, source_, dest_,
                                                        sourceSheet_, destSheet_);
    // A sheet range this workbook does not have: the reference reads #REF! here.
    if (copied < 0) return dest_.References.AddLocalRef(dest_.SheetCount(), kDeletedSheet, kDeletedSheet);
    return copied;
  }

  int32_t CopiedName(int32_t nameIndex) override {
    if (nameIndex < 1 || nameIndex > source_.Names.Count()) return nameIndex;
    if (const auto found = names_.find(nameIndex); found != names_.end()) return found->second;
    const TNameRecord& name = *source_.Names[nameIndex - 1];
    // A name of the target sheet with that text answers first.
    if (const int32_t own = dest_.Names.IndexOfName(destSheet_, name.Name); own >= 0) return Remember(nameIndex, own);
    const bool staysGlobal = name.NameSheetIndex < 0 && (name.IsVbaFunction() || !name.HasFormula());
    const int32_t scope = staysGlobal ? -1 : destSheet_;
    if (const int32_t own = dest_.Names.IndexOfName(scope, name.Name); own >= 0) return Remember(nameIndex, own);
    return AddCopy(nameIndex, scope);
  }

  void CopiedExternName(int32_t& externSheet, int32_t& nameIndex) override {
    if (externSheet < 0 || externSheet >= source_.References.ExternRefCount()) return;
    if (source_.References.IsLocalRef(externSheet)) {
      // A name of the source workbook itself reached through its own entry.
      nameIndex = CopiedName(nameIndex);
      externSheet = CopiedExternSheet(externSheet);
      return;
    }
    externSheet = dest_.References.CopyExternNameFrom(source_.References, externSheet, nameIndex);
  }

  // The names that go with the copied sheet become names of the new sheet: its own names, and the
  // workbook-level names whose range lies on it (unless the new sheet has a name of that text).
  // Not the filter-database name: it belongs to the source workbook's auto filter.
  void CopySheetNames() {
    for (int32_t i = 0; i < source_.Names.Count(); ++i) {
      const TNameRecord& name = *source_.Names[i];
      if (!GoesWithSheet(name)) continue;
      if (name.IsBuiltIn() && name.Name == std::u16string(1, kFilterDatabase)) continue;
      if (const int32_t own = dest_.Names.IndexOfName(destSheet_, name.Name); own >= 0) {
        Remember(i + 1, own);
        continue;
      }
      AddCopy(i + 1, destSheet_);
    }
  }

  void Retarget(TParsedTokenList& tokens) { UpdateSheetRefsInTokens(tokens, *this); }

 private:
  bool GoesWithSheet(const TNameRecord& name) const {
    if (name.IsVbaFunction()) return false;
    if (name.NameSheetIndex >= 0) return name.NameSheetIndex == sourceSheet_;
    if (dest_.Names.NameExists(destSheet_, name.Name)) return false;
    return name.GetRangeSheet(source_.References) == sourceSheet_;
  }

  int32_t Remember(int32_t sourceName, int32_t ownIndex) {
    names_[sourceName] = ownIndex + 1;
    return ownIndex + 1;
  }

  // A copy of the source name with the scope, appended; its formula re-pointed once it has its
  // place, so that names that refer to each other are copied once.
  int32_t AddCopy(int32_t sourceName, int32_t scope) {
    const TNameRecord& name = *source_.Names[sourceName - 1];
    // A formula kept as bytes names the source's tables: the copy goes without it.
    std::unique_ptr<TNameRecord> copy =
        name.FormulaUnreadable() ? name.CopyWithoutFormula()
                                 : std::unique_ptr<TNameRecord>(static_cast<TNameRecord*>(name.Clone().release()));
    copy->NameSheetIndex = scope;
    dest_.Names.Add(std::move(copy));
    const int32_t own = dest_.Names.Count() - 1;
    Remember(sourceName, own);
    // The new name is this workbook's: its own COUNTRY record would no longer match it.
    if (name.IsBuiltIn()) dest_.Country.reset();
    Retarget(dest_.Names[own]->Formula());
    return own + 1;
  }

  const TWorkbookGlobals& source_;
  TWorkbookGlobals& dest_;
  int32_t sourceSheet_, destSheet_;
  std::unordered_map<int32_t, int32_t> names_;  // 1-based source name -> 1-based name here
};

// A copy of sheet sourceIndex of another workbook that is to stand at destIndex here, with this
// workbook's formats; nothing of this workbook changes but the formats added.
std::unique_ptr<TSheet> CopyOfSheet(const TWorkbook& from, int32_t sourceIndex, TWorkbookGlobals& dest,
                                    int32_t destIndex, TXFTranslation& formats) {
  TWorkbookGlobals& source = from.Globals();
  TSheetInfo info;
  info.SourceSheet = from.Sheets[sourceIndex];
  info.SourceGlobals = &source;
  info.DestGlobals = &dest;
  info.SourceColors = &source;
  info.DestColors = &dest;
  info.SourceFonts = &source.Fonts;
  info.DestFonts = &dest.Fonts;
  info.SourceFormats = &source.Formats;
  info.DestFormats = &dest.Formats;
  info.DestKeptParts = &dest.KeptParts;
  info.SourceIndex = sourceIndex;
  info.DestIndex = info.SheetIndex = destIndex;
  std::unique_ptr<TSheet> copy = from.Sheets[sourceIndex]->CopyTo(dest, &info);
  copy->Cells.MapXFs(std::ref(formats));
  copy->Columns().MapXFs(std::ref(formats));
  return copy;
}

}  // namespace

void TWorkbook::InsertSheetsFrom(const TWorkbook& from, int32_t sourceIndex, int32_t count, int32_t destIndex) {
  if (sourceIndex < 0 || sourceIndex >= from.Sheets.Count())
    RaiseXlsError(XlsErr::InvalidSheetNumber, {sourceIndex, -1, from.Sheets.Count() - 1});
  if (destIndex < 0 || destIndex > Sheets.Count())
    RaiseXlsError(XlsErr::InvalidSheetNumber, {destIndex, 0, Sheets.Count()});
  if (count <= 0) return;
  const uint16_t options = from.globals_->GetSheetOptionFlags(sourceIndex);
  // The copies, with this workbook's formats, are made before anything changes.
  TXFTranslation formats(*from.globals_, *globals_);
  std::vector<std::unique_ptr<TSheet>> made;
  for (int32_t i = 0; i < count; ++i) made.push_back(CopyOfSheet(from, sourceIndex, *globals_, destIndex + i, formats));
  globals_->InsertSheets(destIndex, options, count, GetXlsErrorMessage(XlsErr::SheetNameBase));
  for (int32_t i = 0; i < count; ++i) Sheets.Insert(destIndex + i, std::move(made[size_t(i)]));
  for (int32_t i = 0; i < count; ++i) RetargetCopyFrom(from, sourceIndex, destIndex + i);
}

void TWorkbook::CopySheetsFrom(const TWorkbook& from, const std::vector<int32_t>& sourceIndexes, int32_t destIndex) {
  if (destIndex < 0 || destIndex > Sheets.Count())
    RaiseXlsError(XlsErr::InvalidSheetNumber, {destIndex, 0, Sheets.Count()});
  std::vector<std::u16string> names;
  for (const int32_t sourceIndex : sourceIndexes) {
    if (sourceIndex < 0 || sourceIndex >= from.Sheets.Count())
      RaiseXlsError(XlsErr::InvalidSheetNumber, {sourceIndex, 0, from.Sheets.Count() - 1});
    // Each copy bears its source's name: a name this workbook has, or a sheet asked for twice,
    // would give two sheets one name.
    std::u16string name = from.globals_->GetSheetName(sourceIndex);
    int32_t existing = -1;
    if (FindSheet(name, existing) || std::count(sourceIndexes.begin(), sourceIndexes.end(), sourceIndex) > 1)
      RaiseXlsError(XlsErr::SheetNameExists, {name});
    names.push_back(std::move(name));
  }
  TXFTranslation formats(*from.globals_, *globals_);
  std::vector<std::unique_ptr<TSheet>> made;
  for (size_t k = 0; k < sourceIndexes.size(); ++k)
    made.push_back(CopyOfSheet(from, sourceIndexes[k], *globals_, destIndex + int32_t(k), formats));
  // Every copy is in place under its own name before any formula is re-pointed, so that the copies'
  // references to each other's sheets find them. The new sheets first take names no sheet can
  // have, so that none of them holds a name another is about to take.
  for (size_t k = 0; k < sourceIndexes.size(); ++k)
    globals_->InsertSheets(destIndex + int32_t(k), from.globals_->GetSheetOptionFlags(sourceIndexes[k]), 1,
                           u"#&#&__#$$$$$_");
  for (size_t k = 0; k < sourceIndexes.size(); ++k) {
    globals_->BoundSheets.SetSheetName(destIndex + int32_t(k), names[k]);
    Sheets.Insert(destIndex + int32_t(k), std::move(made[k]));
  }
  for (size_t k = 0; k < sourceIndexes.size(); ++k) RetargetCopyFrom(from, sourceIndexes[k], destIndex + int32_t(k));
}

void TWorkbook::RetargetCopyFrom(const TWorkbook& from, int32_t sourceIndex, int32_t copyIndex) {
  TCrossWorkbookTargets targets(*from.globals_, *globals_, sourceIndex, copyIndex);
  // The sheet's names first, so that its formulas find them as names of the new sheet.
  targets.CopySheetNames();
  TSheet& copy = *Sheets[copyIndex];
  TranslateRichTexts(from.Sheets[sourceIndex]->Cells, from.globals_->Fonts, copy.Cells, globals_->Fonts);
  struct TKept {
    int32_t Row, Col;
    TSingleFormulaValue Result;
  };
  std::vector<TKept> keptAsBytes;
  for (TFormulaCacheNode* node = copy.Cells.Formulas().First(); node != nullptr; node = node->NextFormula) {
    auto* formula = TFormulaRecord::OfNode(node);
    if (formula == nullptr) continue;
    if (formula->Tokens()) formula->UpdateSheetReferences(targets);
    else keptAsBytes.push_back({formula->Row(), formula->Col(), formula->GetResult()});
  }
  // A formula kept as bytes refers to the source's tables in ways that cannot be followed: the copy
  // keeps its result.
  for (const TKept& cell : keptAsBytes)
    copy.Cells.SetValue(cell.Row, cell.Col, TCellValue::FromSingleFormulaValue(cell.Result), -1);
  const auto retarget = [&](TParsedTokenList& tokens) { targets.Retarget(tokens); };
  copy.ArrangeCopySheet(targets);  // a chart's series
  for (int32_t i = 0; i < copy.ConditionalFormats.Count(); ++i) copy.ConditionalFormats[i].ChangeFormulas(retarget);
  for (int32_t i = 0; i < copy.DataValidations.Count(); ++i) {
    copy.DataValidations[i].FirstFormula.Change(retarget);
    copy.DataValidations[i].SecondFormula.Change(retarget);
  }
}

}  // namespace Vexilo
