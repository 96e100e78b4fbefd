/*
 * Translates between a sheetView's attributes and a window's records: WINDOW2 for the option bits,
 * first visible cell, grid colour and two zooms, PLV for the page layout view, SCL for the current
 * zoom. Reading builds fresh WINDOW2 and PLV records, while writing copes with each record being
 * absent. The view attribute is split over two records: page break preview is a WINDOW2 bit and
 * page layout a PLV flag. The option table is shared by both directions, and its order matters to
 * the writer.
 */
#include "XlsAdapter/xlsx/sheets/SheetViewAttributes.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>

#include "Core/cells/CellAddress.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/xlsx/XmlAttributeValues.h"

namespace Vexilo {

namespace {

// One WINDOW2 bit and its attribute. Default is the state assumed when the attribute is missing,
// and the state the writer leaves out.
struct TOptionAttribute {
  const char16_t* Name;
  uint16_t Bit;
  bool Default;
};

// WINDOW2 option bits and their attributes, in the order the reader takes them.
constexpr TOptionAttribute kOptionAttributes[] = {
    {u"showFormulas", Window2Options::ShowFormulas, false},
    {u"showGridLines", Window2Options::ShowGridLines, true},
    {u"showRowColHeaders", Window2Options::ShowHeadings, true},
    {u"showZeros", Window2Options::ShowZeros, true},
    {u"rightToLeft", Window2Options::RightToLeft, false},
    {u"tabSelected", Window2Options::Selected, false},
    {u"showOutlineSymbols", Window2Options::ShowOutlineSymbols, true},
    {u"defaultGridColor", Window2Options::DefaultGridColor, true},
};
// The writing order of the schema interleaves them with the two page-layout flags: the first six
// option attributes, showRuler, the last two, showWhiteSpace.
constexpr size_t kOptionsBeforeRuler = 6;

// The grid line colour index taken when colorId is absent, and the one for which none is written.
constexpr int32_t kDefaultColorId = 64;

std::optional<std::u16string> Find(const TXmlAttributes& attributes, std::u16string_view name) {
  const std::u16string* value = FindAttribute(attributes, name);
  return value ? std::optional<std::u16string>(*value) : std::nullopt;
}

bool BoolOf(const TXmlAttributes& attributes, std::u16string_view name, bool whenAbsent) {
  return BoolAttribute(attributes, name, whenAbsent);
}

// Negative numbers count as absent, since the records' fields filled from here take sizes, indexes
// and zooms: colorId="-1" gives 64.
int32_t IntOf(const TXmlAttributes& attributes, std::u16string_view name, int32_t whenAbsent) {
  const int32_t value = IntAttribute(attributes, name, whenAbsent);
  return value < 0 ? whenAbsent : value;
}

std::u16string Number(int32_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

void ReadSheetViewAttributes(TWindow& window, const std::vector<TXmlAtt>& attributes) {
  std::unique_ptr<TWindow2Record> window2 = TWindow2Record::CreateNew(false);
  uint16_t options = 0;
  // The bits are built from zero, so defaults must be applied here: with no attributes at all, the
  // five options whose default is true are set and the other three are clear.
  for (const TOptionAttribute& a : kOptionAttributes)
    if (BoolOf(attributes, a.Name, a.Default)) options |= a.Bit;
  const std::optional<std::u16string> view = Find(attributes, u"view");
  // An absent view compares unequal to both names, which leaves the normal view.
  if (view == u"pageBreakPreview") options |= Window2Options::PageBreakPreview;
  window2->Options = options;
  if (const std::optional<std::u16string> topLeft = Find(attributes, u"topLeftCell")) {
    TCellAddress cell;
    // The address is 1-based and the record 0-based: "C5" gives TopRow 4 and LeftCol 2. Text that
    // does not parse leaves the new record's own position.
    if (cell.TryParse(*topLeft)) {
      window2->TopRow = cell.Row - 1;
      window2->LeftCol = cell.Col - 1;
    }
  }
  window2->GridLineColor = TExcelColor::FromBiffIndex(static_cast<uint16_t>(IntOf(attributes, u"colorId", kDefaultColorId)));
  window2->ScaleNormal = static_cast<uint16_t>(IntOf(attributes, u"zoomScaleNormal", 0));
  window2->ScalePageBreakPreview = static_cast<uint16_t>(IntOf(attributes, u"zoomScaleSheetLayoutView", 0));
  window.Window2 = std::move(window2);

  window.Plv = TPlvRecord::CreateNew();
  window.Plv->SetPageLayoutView(view == u"pageLayout");
  window.Plv->SetZoom(IntOf(attributes, u"zoomScalePageLayoutView", 0));
  window.Plv->SetRulerVisible(BoolOf(attributes, u"showRuler", true));
  window.Plv->SetWhiteSpaceVisible(BoolOf(attributes, u"showWhiteSpace", true));

  // Without the attribute window.Scl stays as it was, unlike WINDOW2 and PLV, which are replaced.
  // A negative zoomScale still makes a record, with zoom 100.
  if (Find(attributes, u"zoomScale")) window.Scl = TSCLRecord::CreateWithZoom(IntOf(attributes, u"zoomScale", 100));
  window.ZoomToFit = BoolOf(attributes, u"zoomToFit", false);
}

std::vector<TXmlAtt> SheetViewAttributes(const TWindow& window, bool chartSheet) {
  std::vector<TXmlAtt> attributes;
  const auto add = [&](std::u16string name, std::u16string value) { attributes.push_back({std::move(name), std::move(value), {}}); };
  const TWindow2Record* window2 = window.Window2.get();
  const TPlvRecord* plv = window.Plv.get();
  // Zero without a WINDOW2 record, so the page break preview test below fails and PLV alone
  // decides the view.
  const uint16_t options = window2 ? window2->EffectiveOptions() : 0;
  // Writes the table entries from (inclusive) to to (exclusive) whose bit differs from its
  // default: a cleared ShowZeros gives showZeros="0", a set ShowFormulas gives showFormulas="1".
  // Without WINDOW2 it writes none, since the zero options would otherwise read as cleared bits.
  const auto addOptions = [&](size_t from, size_t to) {
    if (!window2) return;
    for (size_t i = from; i < to; ++i) {
      const TOptionAttribute& a = kOptionAttributes[i];
      const bool set = (options & a.Bit) != 0;
      if (set != a.Default) add(a.Name, set ? u"1" : u"0");
    }
  };
  addOptions(0, kOptionsBeforeRuler);
  if (plv && !plv->GetRulerVisible()) add(u"showRuler", u"0");
  addOptions(kOptionsBeforeRuler, std::size(kOptionAttributes));
  if (plv && !plv->GetWhiteSpaceVisible()) add(u"showWhiteSpace", u"0");
  // Only one view can be written, so page break preview wins when the PLV record asks for page
  // layout too.
  if (options & Window2Options::PageBreakPreview) add(u"view", u"pageBreakPreview");
  else if (plv && plv->GetPageLayoutView()) add(u"view", u"pageLayout");
  if (window2 && !chartSheet)
    add(u"topLeftCell", TCellAddress::Create(window2->TopRow + 1, window2->LeftCol + 1).GetA1Text());
  if (window2) {
    const int32_t colorId = window2->GridLineColorIndex(nullptr);
    if (colorId != kDefaultColorId) add(u"colorId", Number(colorId));
  }
  // 100 is the zoom a missing zoomScale stands for; the other zooms are left out at 0, the value
  // the reader stores when they are absent.
  if (window.Scl && window.Scl->GetZoom() != 100) add(u"zoomScale", Number(window.Scl->GetZoom()));
  if (window2 && window2->ScaleNormal != 0) add(u"zoomScaleNormal", Number(window2->ScaleNormal));
  // WINDOW2 keeps the zoom of the page break preview (what the schema calls the sheet layout view)
  // and PLV that of the page layout view, so each attribute goes to the record of its own view.
  if (window2 && window2->ScalePageBreakPreview != 0)
    add(u"zoomScaleSheetLayoutView", Number(window2->ScalePageBreakPreview));
  if (plv && plv->GetZoom() != 0) add(u"zoomScalePageLayoutView", Number(plv->GetZoom()));
  // Only a chart sheet's view has the attribute.
  if (chartSheet && window.ZoomToFit) add(u"zoomToFit", u"1");
  return attributes;
}

}  // namespace Vexilo
