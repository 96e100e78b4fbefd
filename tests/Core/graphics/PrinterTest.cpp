// Print jobs over the PDF printer device, read back with poppler-utils: pages, their sizes and
// orientation, the title, and what direct and bitmap pages show when rendered.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "CanvasTestSupport.h"
#include "Core/base/VexiloException.h"
#include "Core/graphics/CairoUIPrinter.h"

namespace Vexilo {
namespace {

using Testing::DrawingTest;
using Vexilo::testing::ProcessTempName;
using Vexilo::testing::RunCommand;

const std::string kPrintedScript = VEXILO_SOURCE_DIR "/tests/Core/graphics/printed.py";

struct TPrintedDocument {
  int Pages = 0;
  std::string Title;
  std::vector<std::pair<double, double>> Sizes;  // points
};

TPrintedDocument ReadPrinted(const std::string& file) {
  const std::string text = RunCommand("/usr/bin/python3 " + kPrintedScript + " info " + file + " 2>&1");
  TPrintedDocument document;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "pages") words >> document.Pages;
    if (key == "title") document.Title = line.size() > 6 ? line.substr(6) : "";
    if (key == "page") {
      int number;
      double width, height;
      words >> number >> width >> height;
      document.Sizes.emplace_back(width, height);
    }
  }
  EXPECT_GT(document.Pages, 0) << text;
  return document;
}

// The colours (0xRRGGBB) at points of a page rendered at 72 dpi.
std::vector<uint32_t> PrintedColours(const std::string& file, int page, const std::string& points) {
  const std::string text = RunCommand("/usr/bin/python3 " + kPrintedScript + " colours " + file + " " +
                                      std::to_string(page) + " " + points + " 2>&1");
  std::vector<uint32_t> colours;
  std::istringstream in(text);
  for (std::string colour; in >> colour;) colours.push_back(uint32_t(std::stoul(colour, nullptr, 16)));
  return colours;
}

// A PDF printer writing into a file of the test's own.
std::unique_ptr<TPdfPrinter> PdfInto(const std::string& file, int32_t paperCode = 9) {
  auto printer = std::make_unique<TPdfPrinter>(paperCode);
  printer->SetFileName(FromUtf8(file));
  return printer;
}

// Forwards to a PDF printer; the page's canvas disappears or the document refuses to end on demand.
class TFailingPrinter : public TAbstractPrinter {
 public:
  explicit TFailingPrinter(std::unique_ptr<TPdfPrinter> pdf) : pdf_(std::move(pdf)) {}
  bool LoseCanvas = false;
  bool FailEnd = false;
  bool Ended = false;
  std::u16string GetTitle() const override { return pdf_->GetTitle(); }
  void SetTitle(const std::u16string& title) override { pdf_->SetTitle(title); }
  int32_t GetOrientation() const override { return pdf_->GetOrientation(); }
  void SetOrientation(int32_t orientation) override { pdf_->SetOrientation(orientation); }
  cairo_t* GetHandle() const override { return pdf_->GetHandle(); }
  bool GetPrinting() const override { return pdf_->GetPrinting(); }
  void BeginDoc() override { pdf_->BeginDoc(); }
  void EndDoc() override {
    pdf_->EndDoc();
    Ended = true;
    if (FailEnd) throw EVexiloException(u"The device failed to end the document.");
  }
  void NewPage(int32_t orientation) override { pdf_->NewPage(orientation); }
  int32_t GetPageHeight() const override { return pdf_->GetPageHeight(); }
  int32_t GetPageWidth() const override { return pdf_->GetPageWidth(); }
  cairo_t* GetCanvasHandle() const override { return LoseCanvas ? nullptr : pdf_->GetCanvasHandle(); }
  TPrinterDeviceCaps GetDeviceCaps() const override { return pdf_->GetDeviceCaps(); }

 private:
  std::unique_ptr<TPdfPrinter> pdf_;
};

class PrinterTest : public DrawingTest {
 protected:
  void TearDown() override {
    for (const std::string& file : files_) std::remove(file.c_str());
    DrawingTest::TearDown();
  }
  std::string NewPdfName() {
    files_.push_back(ProcessTempName("printed") + ".pdf");
    return files_.back();
  }

 private:
  std::vector<std::string> files_;
};

TEST_F(PrinterTest, AnA4JobPrintsAPortraitAndALandscapePageUnderItsTitle) {
  const std::string file = NewPdfName();
  auto job = GetGraphicsFactory().CreatePrinter(-1);
  job->SetPrinter(PdfInto(file));
  job->SetTitle(u"Hinnakiri – märts");
  EXPECT_EQ(job->GetTitle(), u"Hinnakiri – märts");
  job->SetLandscape(false);
  job->BeginDoc();
  const TUIRectangle portrait = job->GetPageBounds();
  EXPECT_EQ(job->GetPrintableArea(), portrait);
  EXPECT_FALSE(job->GetLandscape());
  job->SetLandscape(true);
  job->NewPage();
  EXPECT_TRUE(job->GetLandscape());
  const TUIRectangle landscape = job->GetPageBounds();
  EXPECT_EQ(job->GetPrintableArea(), landscape);
  job->EndDoc();

  const TPrintedDocument printed = ReadPrinted(file);
  EXPECT_EQ(printed.Pages, 2);
  EXPECT_EQ(printed.Title, "Hinnakiri – märts");
  ASSERT_EQ(printed.Sizes.size(), 2u);
  // A4 is 210 x 297 mm: 595.3 x 841.9 points.
  EXPECT_NEAR(printed.Sizes[0].first, 595.3, 0.1);
  EXPECT_NEAR(printed.Sizes[0].second, 841.9, 0.1);
  EXPECT_EQ(printed.Sizes[1].first, printed.Sizes[0].second);
  EXPECT_EQ(printed.Sizes[1].second, printed.Sizes[0].first);
  // The bounds in 1/100 inch are the pages' points x 100 / 72 (pdfinfo gives two decimals).
  const TUIRectangle pages[] = {portrait, landscape};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(pages[i].X, 0);
    EXPECT_EQ(pages[i].Y, 0);
    EXPECT_NEAR(pages[i].Width, printed.Sizes[i].first * 100 / 72, 0.01);
    EXPECT_NEAR(pages[i].Height, printed.Sizes[i].second * 100 / 72, 0.01);
  }
}

TEST_F(PrinterTest, LandscapeAskedOfAPortraitDeviceTurnsTheBounds) {
  auto job = GetGraphicsFactory().CreatePrinter(0);
  const TUIRectangle portrait = job->GetPageBounds();
  const TUIRectangle printable = job->GetPrintableArea();
  EXPECT_GT(portrait.Height, portrait.Width);
  job->SetLandscape(true);
  // The device is still portrait until the document begins.
  EXPECT_FALSE(job->GetLandscape());
  EXPECT_EQ(job->GetPageBounds(), TUIRectangle::Create(0, 0, portrait.Height, portrait.Width));
  EXPECT_EQ(job->GetPrintableArea(),
            TUIRectangle::Create(printable.Y, printable.X, printable.Height, printable.Width));
}

TEST_F(PrinterTest, DirectAndBitmapPagesShowTheSameRegions) {
  struct Case {
    const char* Name;
    int32_t Resolution;
    int32_t PaperCode;
    int32_t BitmapWidth;  // 0: drawn directly in points
  };
  // A4 is 4961 x 7016 device pixels at 600 dpi, the Japanese postcard (100 x 148 mm) 2362 x 3496.
  // Resolution 1 would give a bitmap of 8 pixels: it is held at 100.
  const Case cases[] = {
      {"direct", -1, 9, 0},
      {"bitmap at 150 dpi", 150, 9, 1240},
      {"bitmap at the device's resolution", 0, 43, 2362},
      {"bitmap held at 100 pixels", 1, 43, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = NewPdfName();
    auto job = GetGraphicsFactory().CreatePrinter(c.Resolution);
    auto device = PdfInto(file, c.PaperCode);
    const double pageWidth = device->GetPageWidth();
    job->SetPrinter(std::move(device));
    job->BeginDoc();
    auto canvas = job->GetGraphics();
    ASSERT_NE(canvas, nullptr);
    // In points whatever the mode: the bitmap's transform takes points to its pixels.
    const double scale = c.BitmapWidth == 0 ? 1 : 600.0 / 96 * c.BitmapWidth / pageWidth;
    EXPECT_NEAR(canvas->GetTransform()[0], scale, 1e-12);
    if (c.Resolution == 1) continue;
    auto red = CreateUISolidBrush(TUIColor::Create(0xFFFF0000));
    auto blue = CreateUISolidBrush(TUIColor::Create(0xFF0000FF));
    canvas->FillRectangle(red.get(), TUIRectangle::Create(36, 36, 144, 72));
    canvas->FillRectangle(blue.get(), TUIRectangle::Create(72, 180, 72, 72));
    job->EndDoc();
    EXPECT_EQ(ReadPrinted(file).Pages, 1);
    // Inside the shapes and around them; a bitmap scaled onto the page may be a step off.
    const std::vector<uint32_t> expected = {0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    const std::vector<uint32_t> seen = PrintedColours(file, 1, "100,70 108,216 20,20 200,70 108,270 40,216");
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_LE(Testing::ChannelDistance(seen[i], expected[i]), 2) << std::hex << seen[i] << " at point " << i;
    }
  }
}

TEST_F(PrinterTest, EndDocEndsTheDocumentWhenTheLastPageFails) {
  const std::string file = NewPdfName();
  auto job = GetGraphicsFactory().CreatePrinter(150);
  auto device = std::make_unique<TFailingPrinter>(PdfInto(file));
  TFailingPrinter* failing = device.get();
  job->SetPrinter(std::move(device));
  job->BeginDoc();
  job->NewPage();
  failing->LoseCanvas = true;
  EXPECT_THROW(job->EndDoc(), EVexiloException);
  EXPECT_TRUE(failing->Ended);
  EXPECT_FALSE(failing->GetPrinting());
  // The first page was copied before the second one failed.
  EXPECT_EQ(ReadPrinted(file).Pages, 2);
}

TEST_F(PrinterTest, TheDestructorNeverRaisesButEndDocReports) {
  for (bool explicitEnd : {false, true}) {
    SCOPED_TRACE(explicitEnd);
    auto job = GetGraphicsFactory().CreatePrinter(-1);
    auto device = std::make_unique<TFailingPrinter>(PdfInto(NewPdfName()));
    TFailingPrinter* failing = device.get();
    failing->FailEnd = true;
    job->SetPrinter(std::move(device));
    job->BeginDoc();
    if (explicitEnd) {
      EXPECT_THROW(job->EndDoc(), EVexiloException);
    } else {
      EXPECT_NO_THROW(job.reset());
    }
  }
  // A PDF printer left printing finishes its document as it goes.
  {
    TPdfPrinter open;
    open.BeginDoc();
    EXPECT_TRUE(open.GetPrinting());
  }
  // A canvas kept after its page ended refuses to draw.
  auto job = GetGraphicsFactory().CreatePrinter(-1);
  job->SetPrinter(PdfInto(NewPdfName()));
  job->BeginDoc();
  auto canvas = job->GetGraphics();
  job->EndDoc();
  auto brush = CreateUISolidBrush(TUIColor::Create(0xFF000000));
  EXPECT_THROW(canvas->FillRectangle(brush.get(), TUIRectangle::Create(0, 0, 1, 1)), EVexiloException);
}

}  // namespace
}  // namespace Vexilo
