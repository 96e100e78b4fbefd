/*
 * Converts two groups of workbook settings to and from Open XML attribute lists: a WINDOW1 record
 * to workbookView, and the calculation options to calcPr. Reader and writer share the flag table
 * and the named defaults, so both directions agree on what an absent attribute means. The window
 * reader builds a new record, while the calculation reader fills options the caller owns and sets
 * each field it handles even when the attribute is missing.
 */
#include "XlsAdapter/xlsx/WorkbookSettingsAttributes.h"

#include <algorithm>

#include "XlsAdapter/sheets/settings/CalcOptions.h"
#include "XlsAdapter/sheets/settings/Window1Record.h"

namespace Vexilo {

namespace {

constexpr size_t kWindow1Size = 18;
constexpr int32_t kDefaultTabRatio = 600;
constexpr int32_t kDefaultIterationCount = 100;
constexpr double kDefaultMaxChange = 0.001;

struct TWindowFlag {
  const char16_t* Name;
  uint16_t Bit;
  bool Inverted;  // the attribute is true when the bit is clear
  // The default of the attribute, not of the bit: for an inverted flag, a default of true stands
  // for a clear bit.
  bool Default;
};

// WINDOW1 option bits and their attributes, in the order workbookView writes them.
constexpr TWindowFlag kWindowFlags[] = {
    {u"minimized", Window1Options::Minimized, false, false},
    {u"showHorizontalScroll", Window1Options::HorizontalScroll, false, true},
    {u"showVerticalScroll", Window1Options::VerticalScroll, false, true},
    {u"showSheetTabs", Window1Options::SheetTabs, false, true},
    {u"autoFilterDateGrouping", Window1Options::NoAutoFilterDateGrouping, true, true},
};

// Limits the value to an unsigned word before it reaches a record field: 70000 becomes 65535 and
// -5 becomes 0.
int32_t WordAttribute(const TXmlAttributes& attributes, const char16_t* name, int32_t whenAbsent) {
  return std::clamp(IntAttribute(attributes, name, whenAbsent), 0, 65535);
}

}  // namespace

TXmlAttributes WorkbookViewAttributes(const TWindow1Record& window) {
  TAttributeWriter writer;
  if (window.Data.size() < kWindow1Size) return writer.Take();
  const uint16_t options = uint16_t(window.GetOptions());
  // The stronger state is tested first, so a record with both bits set still gets a single
  // visibility attribute.
  if (options & Window1Options::VeryHidden) writer.Add(u"visibility", u"veryHidden");
  else if (options & Window1Options::Hidden) writer.Add(u"visibility", u"hidden");
  // The comparison flips inverted flags: with NoAutoFilterDateGrouping set, true != true gives
  // autoFilterDateGrouping false.
  for (const TWindowFlag& flag : kWindowFlags)
    writer.AddBool(flag.Name, ((options & flag.Bit) != 0) != flag.Inverted, flag.Default);
  writer.AddInt(u"xWindow", window.GetLeft());
  writer.AddInt(u"yWindow", window.GetTop());
  writer.AddInt(u"windowWidth", window.GetWidth());
  writer.AddInt(u"windowHeight", window.GetHeight());
  writer.AddInt(u"tabRatio", window.GetTabRatio(), kDefaultTabRatio);
  writer.AddInt(u"firstSheet", window.GetFirstVisibleTab(), 0);
  writer.AddInt(u"activeTab", window.GetActiveSheet(), 0);
  return writer.Take();
}

std::unique_ptr<TWindow1Record> ReadWorkbookViewAttributes(const TXmlAttributes& attributes) {
  std::unique_ptr<TWindow1Record> window = TWindow1Record::CreateNew();
  // The options are built from zero and replace the new record's whole word, so bits outside the
  // table and the two visibility bits end up clear.
  uint16_t options = 0;
  const std::u16string* visibility = FindAttribute(attributes, u"visibility");
  if (visibility && *visibility == u"hidden") options |= Window1Options::Hidden;
  if (visibility && *visibility == u"veryHidden") options |= Window1Options::VeryHidden;
  // The same flip backwards: an absent showSheetTabs reads as true and sets its bit, an absent
  // autoFilterDateGrouping reads as true and leaves its bit clear.
  for (const TWindowFlag& flag : kWindowFlags)
    if (BoolAttribute(attributes, flag.Name, flag.Default) != flag.Inverted) options |= flag.Bit;
  window->SetOptions(options);
  // Positions are signed words; sizes, the ratio and tab indexes unsigned ones.
  window->SetLeft(std::clamp(IntAttribute(attributes, u"xWindow", window->GetLeft()), -32768, 32767));
  window->SetTop(std::clamp(IntAttribute(attributes, u"yWindow", window->GetTop()), -32768, 32767));
  // An absent size keeps the value the new record was created with, as positions do.
  window->SetWidth(WordAttribute(attributes, u"windowWidth", window->GetWidth()));
  window->SetHeight(WordAttribute(attributes, u"windowHeight", window->GetHeight()));
  window->SetTabRatio(WordAttribute(attributes, u"tabRatio", kDefaultTabRatio));
  window->SetActiveSheet(WordAttribute(attributes, u"activeTab", 0));
  window->SetFirstVisibleTab(WordAttribute(attributes, u"firstSheet", 0));
  return window;
}

TXmlAttributes CalcPrAttributes(const TCalcOptions& options) {
  TAttributeWriter writer;
  // Any other mode adds no calcMode, which the reader takes as 1.
  if (options.CalcMode == 0) writer.Add(u"calcMode", u"manual");
  if (options.CalcMode == kCalcModeAutoNoTable) writer.Add(u"calcMode", u"autoNoTable");
  writer.AddBool(u"calcOnSave", options.RecalcBeforeSave, true);
  writer.AddBool(u"iterate", options.Iterate, false);
  writer.AddInt(u"iterateCount", options.IterationCount, kDefaultIterationCount);
  // An exact comparison is enough, because the reader stores this same constant when iterateDelta
  // is absent.
  if (options.MaxChange != kDefaultMaxChange) writer.AddDouble(u"iterateDelta", options.MaxChange);
  if (!options.A1RefMode) writer.Add(u"refMode", u"R1C1");
  return writer.Take();
}

void ReadCalcPrAttributes(TCalcOptions& options, const TXmlAttributes& attributes) {
  const std::u16string* mode = FindAttribute(attributes, u"calcMode");
  // Text that is neither manual nor autoNoTable falls back to 1, as a missing attribute does.
  options.CalcMode = !mode ? 1 : *mode == u"manual" ? 0 : *mode == u"autoNoTable" ? kCalcModeAutoNoTable : 1;
  options.RecalcBeforeSave = BoolAttribute(attributes, u"calcOnSave", true);
  options.Iterate = BoolAttribute(attributes, u"iterate", false);
  // CALCCOUNT holds a word.
  options.IterationCount = WordAttribute(attributes, u"iterateCount", kDefaultIterationCount);
  options.MaxChange = DoubleAttribute(attributes, u"iterateDelta", kDefaultMaxChange);
  const std::u16string* refMode = FindAttribute(attributes, u"refMode");
  options.A1RefMode = !refMode || *refMode != u"R1C1";
}

}  // namespace Vexilo
