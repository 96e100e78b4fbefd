// The XML a package sheet keeps as text (its conditionalFormatting elements, its extension list
// and the other children the engine does not read) goes with a copy of the sheet, inside its
// workbook or into another. It is self-contained text but for three things:
// - formulas in it that name the sheet copied from by name: the copy's name them the copy, as the
//   copy's cell formulas point to the copy;
// - a rule's dxfId counts in the differential formats of the source's styles: a copy into another
//   workbook appends those formats to its styles and counts from there;
// - an element naming a relationship of the source's part (a slicer list's r:id, ...): the copy has
//   no such part, so the element is left out (within an extension list, only the ext naming one),
//   and the copy remembers its name for the package save to report.

#include "Core/base/Utf.h"
#include "Core/formula/TableReferences.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/drawing/XlsxSheetObjects.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"

namespace Vexilo {

namespace {

// The end of the markup tag starting at `at` (after its '>'), quotes in attribute values passed by.
size_t EndOfCopiedTag(std::u16string_view xml, size_t at) {
  char16_t quote = 0;
  for (size_t i = at + 1; i < xml.size(); ++i) {
    if (quote != 0) {
      if (xml[i] == quote) quote = 0;
    } else if (xml[i] == u'"' || xml[i] == u'\'') {
      quote = xml[i];
    } else if (xml[i] == u'>') {
      return i + 1;
    }
  }
  return xml.size();
}

// The qualified name of the start tag at `at`.
std::u16string TagNameAt(std::u16string_view xml, size_t at) {
  size_t end = at + 1;
  while (end < xml.size() && xml[end] != u' ' && xml[end] != u'>' && xml[end] != u'/' && xml[end] != u'\t' &&
         xml[end] != u'\r' && xml[end] != u'\n')
    ++end;
  return std::u16string(xml.substr(at + 1, end - at - 1));
}

// The name to report for a piece left out: the first element inside an ext ("x14:slicerList"),
// else the piece's own.
std::u16string LeftOutName(std::u16string_view piece) {
  const size_t root = piece.find(u'<');
  const std::u16string name = TagNameAt(piece, root);
  if (name != u"ext" && !name.ends_with(u":ext")) return name;
  const size_t inner = piece.find(u'<', EndOfCopiedTag(piece, root));
  if (inner == std::u16string_view::npos || piece[inner + 1] == u'/') return name;
  return TagNameAt(piece, inner);
}

// The kept element as a copy of its sheet can carry it: whole when it names no relationship,
// without the children naming one when it is an extension list, else nothing; the names of what
// goes are added to leftOut.
std::u16string CopyableKeptXml(std::u16string_view xml, std::vector<std::u16string>& leftOut) {
  if (!NamesRelationship(xml, u"r")) return std::u16string(xml);
  const size_t root = xml.find(u'<');
  const std::u16string name = root == std::u16string_view::npos ? std::u16string() : TagNameAt(xml, root);
  const bool list = name == u"extLst" || name.ends_with(u":extLst");
  const std::vector<std::u16string> children = list ? ChildElementsXml(xml) : std::vector<std::u16string>();
  const size_t contentStart = root == std::u16string_view::npos ? 0 : EndOfCopiedTag(xml, root);
  const size_t contentEnd = xml.rfind(u"</");
  if (children.empty() || contentEnd == std::u16string_view::npos || contentEnd < contentStart ||
      NamesRelationship(xml.substr(0, contentStart), u"r")) {
    leftOut.push_back(LeftOutName(xml));
    return {};
  }
  std::u16string kept;
  for (const std::u16string& piece : children) {
    if (NamesRelationship(piece, u"r")) leftOut.push_back(LeftOutName(piece));
    else kept += piece;
  }
  if (kept.empty()) return {};
  return std::u16string(xml.substr(0, contentStart)) + kept + std::u16string(xml.substr(contentEnd));
}

}  // namespace

void TXlsFile::CopySheetKeptXml(const TWorkbook& from, int32_t sourceSheet, int32_t copySheet) {
  const TSheet& source = *from.Sheets[sourceSheet];
  TSheet& copy = *workbook_->Sheets[copySheet];
  const std::u16string sourceName = from.Globals().GetSheetName(sourceSheet);
  const std::u16string copyName = Globals().GetSheetName(copySheet);
  const TFormulaTextRewrite rename = [&](std::u16string_view formula) {
    return RenameSheetInFormula(formula, sourceName, copyName);
  };
  // A dxfId counts in the source's differential formats: in another workbook it names the copy of
  // the format, appended to this workbook's.
  std::vector<std::u16string>& dxfs = Globals().XlsxDxfs;
  const std::vector<std::u16string>& sourceDxfs = from.Globals().XlsxDxfs;
  const auto dxfHere = [&](std::u16string_view id) {
    int32_t index = -1;
    if (&from == workbook_.get() || !TryStrToIntPlain(id, index) || index < 0 || size_t(index) >= sourceDxfs.size())
      return std::u16string(id);
    const auto same = std::find(dxfs.begin(), dxfs.end(), sourceDxfs[size_t(index)]);
    if (same != dxfs.end()) return IntToString(int32_t(same - dxfs.begin()));
    dxfs.push_back(sourceDxfs[size_t(index)]);
    return IntToString(int32_t(dxfs.size() - 1));
  };
  copy.XlsxConditionalFormats.clear();
  for (const std::u16string& xml : source.XlsxConditionalFormats) {
    std::u16string text = ReplaceAttributeValues(xml, [](std::u16string_view name) { return name == u"dxfId"; }, dxfHere);
    if (std::optional<std::u16string> changed = RewriteElementTexts(text, {"formula", "f"}, rename)) text = *changed;
    copy.XlsxConditionalFormats.push_back(std::move(text));
  }
  copy.XlsxFutureStorage.clear();
  copy.XlsxLeftOutByCopy = source.XlsxLeftOutByCopy;
  for (const std::u16string& xml : source.XlsxFutureStorage) {
    std::u16string text = CopyableKeptXml(xml, copy.XlsxLeftOutByCopy);
    if (text.empty()) continue;
    if (std::optional<std::u16string> changed = RewriteElementTexts(text, {"f"}, rename)) text = *changed;
    copy.XlsxFutureStorage.push_back(std::move(text));
  }
}

}  // namespace Vexilo
