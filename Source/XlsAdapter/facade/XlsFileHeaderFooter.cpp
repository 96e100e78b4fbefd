// The page headers and footers of the active sheet (their texts, the split of a text into its
// left, centre and right sections, a section as HTML, their pictures) and the dimensions of the
// paper it prints on.

#include <chrono>

#include "Core/drawing/ImageProperties.h"
#include "Core/errors/CoreErrors.h"
#include "Core/formula/FormulaDates.h"
#include "Core/graphics/PaperSizes.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/HeaderFooterHtml.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// The printer driver's data is an operating-environment word (0: Windows) and the driver's device
// settings: which of their fields are given (at byte 74), the paper code (80) and the paper's length
// (82) and width (84) in tenths of a millimetre.
constexpr size_t kFieldsAt = 74, kPaperCodeAt = 80, kPaperLengthAt = 82, kPaperWidthAt = 84;
constexpr uint32_t kPaperCodeGiven = 2, kPaperLengthGiven = 4, kPaperWidthGiven = 8;

uint16_t Word(const std::vector<uint8_t>& data, size_t at) { return uint16_t(data[at] | (data[at + 1] << 8)); }

double TenthsMmToHundredthsInch(uint16_t tenths) { return MmToHundredthsInch(tenths / 10.0); }

// The paper the driver's settings describe when the page setup names no paper with a size.
TPaperDimensions DriverPaper(const std::vector<uint8_t>& data) {
  TPaperDimensions paper;
  if (data.size() <= 86 || data[0] != 0 || data[1] != 0) return paper;
  const uint32_t fields = uint32_t(Word(data, kFieldsAt)) | (uint32_t(Word(data, kFieldsAt + 2)) << 16);
  if (fields & kPaperCodeGiven) {
    paper = GetPaperDimensions(Word(data, kPaperCodeAt));
    if (paper.PaperName.empty()) paper = {};
  }
  if (fields & kPaperWidthGiven) {
    paper.PaperName = GetMessageText(VxlMessage::Custom);
    paper.Width = TenthsMmToHundredthsInch(Word(data, kPaperWidthAt));
  }
  if (fields & kPaperLengthGiven) paper.Height = TenthsMmToHundredthsInch(Word(data, kPaperLengthAt));
  return paper;
}

// The local date and time &D and &T show.
double LocalNow() {
  constexpr int64_t kUnitsPerSecond = 10000000, kSeconds1601To1970 = 11644473600LL;
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const int64_t units = std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count() * 10;
  return FileTimeToLocalDateTime(units + kSeconds1601To1970 * kUnitsPerSecond);
}

// The position of the first section code of each kind (left, centre, right), npos for none. An
// escaped ampersand ("&&") is text: its second character starts no code.
void FindSectionCodes(std::u16string_view text, size_t (&found)[3]) {
  constexpr char16_t kCodes[] = u"LCR";
  for (size_t& position : found) position = std::u16string_view::npos;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    const char16_t code = text[++i];
    for (size_t k = 0; k < 3; ++k)
      if (code == kCodes[k] && found[k] == std::u16string_view::npos) found[k] = i - 1;
  }
}

}  // namespace

THeaderAndFooter TXlsFile::GetPageHeaderAndFooter() const { return ActivePageSetup().HeaderAndFooter; }

void TXlsFile::SetPageHeaderAndFooter(const THeaderAndFooter& headerAndFooter) {
  ActivePageSetup().HeaderAndFooter = headerAndFooter;
}

void TXlsFile::SplitHeaderFooterText(std::u16string_view text, std::u16string& left, std::u16string& center,
                                     std::u16string& right) {
  std::u16string full(text);
  const std::u16string_view start = text.substr(0, 2);
  if (start != u"&L" && start != u"&C" && start != u"&R") full = u"&C" + full;
  size_t found[3];
  FindSectionCodes(full, found);
  std::u16string* sections[3] = {&left, &center, &right};
  for (size_t k = 0; k < 3; ++k) {
    sections[k]->clear();
    if (found[k] == std::u16string::npos) continue;
    const size_t begin = found[k] + 2;
    size_t end = full.size();
    for (size_t other = 0; other < 3; ++other)
      if (other != k && found[other] != std::u16string::npos && found[other] > found[k]) end = std::min(end, found[other]);
    *sections[k] = full.substr(begin, end - begin);
  }
}

std::u16string TXlsFile::GetHeaderFooterHtml(std::u16string_view section, std::u16string_view fileName,
                                             std::u16string_view pictureHtml, IHtmlFontEvent* fontEvent,
                                             THtmlVersion version, std::u16string_view sheetName, int32_t pageCount,
                                             int32_t pageNumber) const {
  CheckOpen();
  if (section.empty()) return {};
  THeaderFooterHtmlContext context;
  context.Workbook = ColorContext();
  context.SheetName = sheetName;
  context.FilePath = fileName;
  context.Now = LocalNow();
  context.FontEvent = fontEvent;
  context.Version = version;
  context.PageCount = pageCount;
  context.PageNumber = pageNumber;
  return HeaderFooterTextToHtml(section, pictureHtml, context);
}

TPaperDimensions TXlsFile::GetPrintPaperDimensions() const {
  TPaperDimensions paper = GetPaperDimensions(GetPrintPaperSize());
  if (paper.Width <= 0) paper = DriverPaper(GetPrinterDriverSettings().GetData());
  if (paper.Width <= 0 || paper.Height <= 0) return {};
  return paper;
}

TXlsImgType TXlsFile::GetHeaderFooterImage(THeaderAndFooterKind kind, THeaderAndFooterPos section,
                                           TStream& stream) const {
  return ActiveSheet().HeaderDrawing.GetHeaderFooterImage(int32_t(kind), int32_t(section), stream);
}

IHeaderOrFooterImageProperties TXlsFile::GetHeaderFooterImageProperties(THeaderAndFooterKind kind,
                                                                        THeaderAndFooterPos section) const {
  return ActiveSheet().HeaderDrawing.GetHeaderFooterImageProperties(int32_t(kind), int32_t(section));
}

void TXlsFile::SetHeaderFooterImage(THeaderAndFooterKind kind, THeaderAndFooterPos section, std::vector<uint8_t> data,
                                    TXlsImgType type, const IHeaderOrFooterImageProperties& properties) {
  TDrawing& drawing = ActiveSheet().HeaderDrawing;
  if (data.empty()) {
    drawing.DeleteHeaderFooterImage(int32_t(kind), int32_t(section));
    return;
  }
  drawing.SetHeaderFooterImage(&Globals().HeaderImageGroup, int32_t(kind), int32_t(section), properties.get(), type,
                               std::move(data));
}

}  // namespace Vexilo
