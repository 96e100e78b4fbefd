/*
 * Converts sheet settings to and from the attribute lists of sheetPr, outlinePr, pageSetUpPr,
 * printOptions and page breaks. One table drives both directions for the WSBOOL options, so reader
 * and writer share the same names and defaults. Readers store into the settings object or break
 * list passed in, taking the default for an absent attribute; writers collect into a
 * TAttributeWriter and hand over its list.
 */
#include "XlsAdapter/xlsx/sheets/SheetSettingsAttributes.h"

#include <algorithm>

#include "XlsAdapter/sheets/settings/PageBreakList.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"

namespace Vexilo {

namespace {

// Both are 0-based, for a sheet of 1,048,576 rows and 16,384 columns.
constexpr int32_t kLastRow = 1048575, kLastCol = 16383;

struct TWsBoolAttribute {
  TWsBoolElement Element;
  const char16_t* Name;
  // Default serves both ways: it is stored when the attribute is absent, and it is the value that
  // needs no attribute when writing.
  TWsBoolOption Option;
  bool Default;
};

// The WSBOOL options and the attributes that carry them, in the order each element writes them.
constexpr TWsBoolAttribute kWsBoolAttributes[] = {
    {TWsBoolElement::SheetPr, u"syncHorizontal", TWsBoolOption::SyncHoriz, false},
    {TWsBoolElement::SheetPr, u"syncVertical", TWsBoolOption::SyncVert, false},
    {TWsBoolElement::SheetPr, u"transitionEvaluation", TWsBoolOption::AltExprEval, false},
    {TWsBoolElement::SheetPr, u"transitionEntry", TWsBoolOption::AltFormulaEntry, false},
    {TWsBoolElement::OutlinePr, u"applyStyles", TWsBoolOption::ApplyStyles, false},
    {TWsBoolElement::OutlinePr, u"summaryBelow", TWsBoolOption::RowSumsBelow, true},
    {TWsBoolElement::OutlinePr, u"summaryRight", TWsBoolOption::ColSumsRight, true},
    {TWsBoolElement::OutlinePr, u"showOutlineSymbols", TWsBoolOption::DisplayGuts, true},
    {TWsBoolElement::PageSetUpPr, u"autoPageBreaks", TWsBoolOption::ShowAutoBreaks, true},
    {TWsBoolElement::PageSetUpPr, u"fitToPage", TWsBoolOption::FitToPage, false},
};

// Takes the caller's writer instead of returning a list, so that SheetPrAttributes can append
// codeName after the options.
void WriteWsBool(const TSheetGlobals& settings, TWsBoolElement element, TAttributeWriter& writer) {
  for (const TWsBoolAttribute& a : kWsBoolAttributes)
    if (a.Element == element) writer.AddBool(a.Name, settings.GetWsBoolOption(a.Option), a.Default);
}

}  // namespace

// Sets every option of the element, present or not: without summaryBelow, RowSumsBelow becomes
// true whatever it was before. Options of the other elements stay untouched.
void ReadWsBoolAttributes(TSheetGlobals& settings, TWsBoolElement element, const TXmlAttributes& attributes) {
  for (const TWsBoolAttribute& a : kWsBoolAttributes)
    if (a.Element == element) settings.SetWsBoolOption(a.Option, BoolAttribute(attributes, a.Name, a.Default));
}

TXmlAttributes WsBoolAttributes(const TSheetGlobals& settings, TWsBoolElement element) {
  TAttributeWriter writer;
  WriteWsBool(settings, element, writer);
  return writer.Take();
}

void ReadPrintOptionsAttributes(TSheetGlobals& settings, const TXmlAttributes& attributes) {
  settings.PrintHeaders = BoolAttribute(attributes, u"headings", false);
  settings.PrintGridLines = BoolAttribute(attributes, u"gridLines", false);
  settings.GridSet = BoolAttribute(attributes, u"gridLinesSet", true);
}

TXmlAttributes PrintOptionsAttributes(const TSheetGlobals& settings) {
  TAttributeWriter writer;
  writer.AddBool(u"headings", settings.PrintHeaders, false);
  writer.AddBool(u"gridLines", settings.PrintGridLines, false);
  writer.AddBool(u"gridLinesSet", settings.GridSet, true);
  return writer.Take();
}

void ReadSheetPrAttributes(TSheetGlobals& settings, const TXmlAttributes& attributes, std::u16string& codeName) {
  ReadWsBoolAttributes(settings, TWsBoolElement::SheetPr, attributes);
  const std::u16string* name = FindAttribute(attributes, u"codeName");
  // An absent codeName empties the string, so no earlier name survives the read.
  codeName = name ? *name : std::u16string();
}

TXmlAttributes SheetPrAttributes(const TSheetGlobals& settings, std::u16string_view codeName, bool dialog) {
  TAttributeWriter writer;
  WriteWsBool(settings, TWsBoolElement::SheetPr, writer);
  if (!dialog && !codeName.empty()) writer.Add(u"codeName", std::u16string(codeName));
  return writer.Take();
}

TXmlAttributes PageBreaksAttributes(const TPageBreakList& list) {
  TAttributeWriter writer;
  writer.AddInt(u"count", list.SaveCount());
  // The same number as count, because PageBreakAttributes marks each break as manual.
  writer.AddInt(u"manualBreakCount", list.SaveCount());
  return writer.Take();
}

TXmlAttributes PageBreakAttributes(const TPageBreak& pageBreak) {
  TAttributeWriter writer;
  writer.AddInt(u"id", pageBreak.Position);
  // A bound of 0 can be left out because ReadPageBreakAttributes takes 0 for a missing min or max.
  if (pageBreak.First > 0) writer.AddInt(u"min", pageBreak.First);
  if (pageBreak.Last > 0) writer.AddInt(u"max", pageBreak.Last);
  writer.Add(u"man", u"1");
  return writer.Take();
}

void ReadPageBreakAttributes(TPageBreakList& list, const TXmlAttributes& attributes) {
  // A break at a row or column the sheet does not have is dropped; its extent stays inside the sheet.
  const int32_t lastPosition = list.IsHorizontal() ? kLastRow : kLastCol;
  // A horizontal break sits at a row and spans columns, so its extent is limited by the other axis
  // than its position.
  const int32_t lastExtent = list.IsHorizontal() ? kLastCol : kLastRow;
  const int32_t id = IntAttribute(attributes, u"id", 0);
  if (id < 0 || id > lastPosition) return;
  // Out-of-range bounds are clamped, not refused: on a row break max="20000" becomes 16383, and a
  // negative min becomes 0.
  const auto extent = [&](const char16_t* name) { return std::clamp(IntAttribute(attributes, name, 0), 0, lastExtent); };
  list.Add(id, extent(u"min"), false, extent(u"max"));
}

}  // namespace Vexilo
