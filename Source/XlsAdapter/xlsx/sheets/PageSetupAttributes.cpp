/*
 * Page settings are translated between a TPageSetup, with the SETUP record it holds, and the
 * attributes of the pageSetup and pageMargins elements. Each writer returns an empty list when
 * there is no SETUP record. ReadPageSetupAttributes builds a new record and swaps it in, carrying
 * over only the header and footer margins, so margins read earlier survive. Whether the record
 * holds printer data decides which attributes are written and which are read.
 */
#include "XlsAdapter/xlsx/sheets/PageSetupAttributes.h"

#include <algorithm>
#include <span>

#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/sheets/settings/SetupRecord.h"

namespace Vexilo {

namespace {

// Used both as the default handed to the writer and as the value of a missing attribute, so the
// two directions must keep sharing it.
constexpr int32_t kDefaultDpi = 600;

// Bits 10-11 of the SETUP options: how cell errors print.
constexpr uint16_t kErrorsMask = 0x0C00;
constexpr int32_t kErrorsShift = 10;
// Indexed by the two error bits: options 0x0800 masked and shifted by 10 give 2, "dash". Index 0
// has no text, so no attribute is written for it.
constexpr const char16_t* kErrorTexts[] = {nullptr, u"blank", u"dash", u"NA"};

// The option bits the attributes carry; the others stay as they are.
constexpr uint16_t kMappedOptions = SetupOptions::LeftToRight | SetupOptions::Portrait | SetupOptions::NoPrinterData |
                                    SetupOptions::BlackAndWhite | SetupOptions::Draft | SetupOptions::PrintNotes |
                                    SetupOptions::UsePageStart | SetupOptions::NotesAtEnd | kErrorsMask;

// The printer attributes: with one of them the SETUP record holds printer data. The paper, its
// orientation and the resolutions say so whatever usePrinterDefaults says (other programs write
// usePrinterDefaults="false" beside an A4 paper size); copies and scale, which are written without
// printer data too, only while usePrinterDefaults is not false.
constexpr const char16_t* kPrinterAttributes[] = {u"paperSize", u"orientation", u"horizontalDpi", u"verticalDpi"};
constexpr const char16_t* kSharedPrinterAttributes[] = {u"copies", u"scale"};

// Only presence counts, not the value: paperSize="1" is a sign of printer data even though 1 is
// the default.
bool HasAnyOf(const TXmlAttributes& attributes, std::span<const char16_t* const> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](const char16_t* name) { return FindAttribute(attributes, name) != nullptr; });
}

// Limits a value to what an unsigned 16-bit field holds: 70000 becomes 65535 and -1 becomes 0.
int32_t Word(const TXmlAttributes& attributes, const char16_t* name, int32_t whenAbsent) {
  return std::clamp(IntAttribute(attributes, name, whenAbsent), 0, 65535);
}

}  // namespace

TXmlAttributes PageSetupAttributes(const TPageSetup& pageSetup) {
  TAttributeWriter writer;
  const TSetupRecord* setup = pageSetup.Setup.get();
  if (!setup) return writer.Take();
  const bool printerData = !setup->NoPrinterData();
  const uint16_t options = setup->GetOptions(true);
  if (printerData) writer.AddInt(u"paperSize", setup->GetPaperSize(), 1);
  writer.AddInt(u"scale", setup->GetPrintScale(), 100);
  // Written whenever the record has a number, even when useFirstPageNumber says it is not in use,
  // to match the reader.
  if (const std::optional<int32_t> start = setup->GetPageStart()) writer.AddInt(u"firstPageNumber", *start);
  writer.AddInt(u"fitToWidth", setup->GetPrintNumberHorizontalPages(), 1);
  writer.AddInt(u"fitToHeight", setup->GetPrintNumberVerticalPages(), 1);
  if (options & SetupOptions::LeftToRight) writer.Add(u"pageOrder", u"overThenDown");
  // Given without a default, unlike the paper size. The reader takes any orientation as a sign of
  // printer data, so this attribute preserves that fact when the paper and resolutions are at
  // their defaults.
  if (printerData) writer.Add(u"orientation", (options & SetupOptions::Portrait) ? u"portrait" : u"landscape");
  writer.AddBool(u"usePrinterDefaults", printerData, true);
  writer.AddBool(u"blackAndWhite", options & SetupOptions::BlackAndWhite, false);
  writer.AddBool(u"draft", options & SetupOptions::Draft, false);
  // NotesAtEnd matters only together with PrintNotes; alone it writes nothing.
  if (options & SetupOptions::PrintNotes) writer.Add(u"cellComments", (options & SetupOptions::NotesAtEnd) ? u"atEnd" : u"asDisplayed");
  writer.AddBool(u"useFirstPageNumber", options & SetupOptions::UsePageStart, false);
  if (const char16_t* errors = kErrorTexts[(options & kErrorsMask) >> kErrorsShift]) writer.Add(u"errors", errors);
  // Decision: resolutions are printer fields too; without printer data they are not written.
  if (printerData) {
    writer.AddInt(u"horizontalDpi", setup->GetPrintXResolution(), kDefaultDpi);
    writer.AddInt(u"verticalDpi", setup->GetPrintYResolution(), kDefaultDpi);
  }
  writer.AddInt(u"copies", setup->GetPrintCopies(), 1);
  return writer.Take();
}

void ReadPageSetupAttributes(TPageSetup& pageSetup, const TXmlAttributes& attributes) {
  // Starts from a new record, so an attribute missing from the element gets its default and not a
  // value from the setup being replaced.
  std::unique_ptr<TSetupRecord> setup = TSetupRecord::CreateNew();
  // paperSize="9" with usePrinterDefaults="false" still gives true, while copies="2" with the same
  // flag gives false.
  const bool printerData =
      HasAnyOf(attributes, kPrinterAttributes) ||
      (BoolAttribute(attributes, u"usePrinterDefaults", true) && HasAnyOf(attributes, kSharedPrinterAttributes));
  if (printerData) {
    setup->SetPaperSize(Word(attributes, u"paperSize", 1));
    setup->SetPrintScale(Word(attributes, u"scale", 100));
    setup->SetPrintXResolution(Word(attributes, u"horizontalDpi", kDefaultDpi));
    setup->SetPrintYResolution(Word(attributes, u"verticalDpi", kDefaultDpi));
    setup->SetPrintCopies(Word(attributes, u"copies", 1));
  }
  setup->SetPrintNumberHorizontalPages(Word(attributes, u"fitToWidth", 1));
  setup->SetPrintNumberVerticalPages(Word(attributes, u"fitToHeight", 1));

  // The bits these attributes control are cleared first, as the code below only sets bits; one set
  // in the new record would otherwise stay on against the file.
  uint16_t options = uint16_t(setup->GetOptions(true) & ~kMappedOptions);
  const std::u16string* order = FindAttribute(attributes, u"pageOrder");
  if (order && *order == u"overThenDown") options |= SetupOptions::LeftToRight;
  const std::u16string* orientation = FindAttribute(attributes, u"orientation");
  // Anything but an explicit "landscape" counts as portrait, a missing attribute included.
  if (!orientation || *orientation != u"landscape") options |= SetupOptions::Portrait;
  if (!printerData) options |= SetupOptions::NoPrinterData;
  if (BoolAttribute(attributes, u"blackAndWhite", false)) options |= SetupOptions::BlackAndWhite;
  if (BoolAttribute(attributes, u"draft", false)) options |= SetupOptions::Draft;
  // Another value, such as "None", leaves both note bits clear.
  if (const std::u16string* comments = FindAttribute(attributes, u"cellComments")) {
    if (*comments == u"asDisplayed") options |= SetupOptions::PrintNotes;
    if (*comments == u"atEnd") options |= SetupOptions::PrintNotes | SetupOptions::NotesAtEnd;
  }
  // The search starts at 1 because entry 0 is a null pointer and cannot be compared with a string.
  // "NA" matches 3, which gives 3 << 10 = 0x0C00; an unknown text leaves the bits clear.
  if (const std::u16string* errors = FindAttribute(attributes, u"errors"))
    for (uint16_t kind = 1; kind < 4; ++kind)
      if (*errors == kErrorTexts[kind]) options |= uint16_t(kind << kErrorsShift);
  // UsePageStart is still clear in these options, so SetUsesPageStart has to come after this call.
  setup->SetOptions(options);
  // The first page number is kept even when it is not used, as SETUP keeps it.
  if (FindAttribute(attributes, u"firstPageNumber"))
    setup->SetPageStart(std::clamp(IntAttribute(attributes, u"firstPageNumber", 1), -32768, 32767));
  setup->SetUsesPageStart(BoolAttribute(attributes, u"useFirstPageNumber", false));
  // The header and footer margins come from pageMargins, which files write before pageSetup.
  if (const TSetupRecord* before = pageSetup.Setup.get()) {
    // Has to happen before the assignment below, which destroys the record that before points to.
    setup->SetHeaderMargin(before->GetHeaderMargin());
    setup->SetFooterMargin(before->GetFooterMargin());
  }
  pageSetup.Setup = std::move(setup);
}

TXmlAttributes PageMarginsAttributes(const TPageSetup& pageSetup) {
  TAttributeWriter writer;
  const TSetupRecord* setup = pageSetup.Setup.get();
  if (!setup) return writer.Take();
  const double margins[] = {pageSetup.LeftMargin, pageSetup.RightMargin, pageSetup.TopMargin,
                            pageSetup.BottomMargin, setup->GetHeaderMargin(), setup->GetFooterMargin()};
  // Written as !(m >= 0) so that NaN is caught along with negative values. One such margin drops
  // the whole list, since pageMargins requires all six attributes.
  if (std::any_of(std::begin(margins), std::end(margins), [](double m) { return !(m >= 0); })) return writer.Take();
  // Must stay in the same order as margins, because the loop pairs the two by index.
  const char16_t* names[] = {u"left", u"right", u"top", u"bottom", u"header", u"footer"};
  for (size_t i = 0; i < 6; ++i) writer.AddDouble(names[i], margins[i]);
  return writer.Take();
}

void ReadPageMarginsAttributes(TPageSetup& pageSetup, const TXmlAttributes& attributes) {
  // A missing attribute keeps the margin the setup already has, here and for the five others.
  pageSetup.LeftMargin = DoubleAttribute(attributes, u"left", pageSetup.LeftMargin);
  pageSetup.RightMargin = DoubleAttribute(attributes, u"right", pageSetup.RightMargin);
  pageSetup.TopMargin = DoubleAttribute(attributes, u"top", pageSetup.TopMargin);
  pageSetup.BottomMargin = DoubleAttribute(attributes, u"bottom", pageSetup.BottomMargin);
  // Has to run before Setup is dereferenced, as a TPageSetup may have no record yet and the header
  // and footer margins are stored in it.
  pageSetup.PrepareForSave(false);
  TSetupRecord& setup = *pageSetup.Setup;
  setup.SetHeaderMargin(DoubleAttribute(attributes, u"header", setup.GetHeaderMargin()));
  setup.SetFooterMargin(DoubleAttribute(attributes, u"footer", setup.GetFooterMargin()));
}

}  // namespace Vexilo
