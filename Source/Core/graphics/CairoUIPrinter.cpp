/*
 * Runs a print job page by page over a device that builds a PDF in memory. TCairoUIPrinter hands
 * out a canvas for the current page, backed by a bitmap or drawing directly on the device, and
 * FinishPage puts a bitmap page on the device before NewPage or EndDoc moves on. TPdfPrinter keeps
 * page sizes in pixels at kDpi, gives them to Cairo as points, and collects Cairo's output in
 * document_ through Write. BeginDoc must come first, since there is no canvas until then.
 */
#include "Core/graphics/CairoUIPrinter.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/graphics/CairoGraphics.h"
#include "Core/graphics/PaperSizes.h"

namespace Vexilo {

namespace {

// Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundHalfEven(double value) { return int32_t(std::nearbyint(value)); }

}  // namespace

// Paper sizes come in hundredths of an inch: a width of 850 becomes 850 * 600 / 100 = 5100 pixels.
TPdfPrinter::TPdfPrinter(int32_t paperCode) {
  TPaperDimensions paper = GetPaperDimensions(paperCode);
  if (paper.Width <= 0 || paper.Height <= 0) paper = GetPaperDimensions(9);
  paperWidth_ = int32_t(std::lround(paper.Width * kDpi / 100));
  paperHeight_ = int32_t(std::lround(paper.Height * kDpi / 100));
}

TPdfPrinter::~TPdfPrinter() {
  // A document still open is finished by Cairo, which writes into document_ while doing so.
  context_.reset();
  // The context holds its own reference to the surface, so Cairo finishes the surface only when
  // both are gone. Member destructors alone would destroy document_, declared later, before that
  // last write.
  surface_.reset();
}

// Cairo calls this with the closure given in BeginDoc, so the printer must stay at the same
// address while a document is open.
cairo_status_t TPdfPrinter::Write(void* closure, const unsigned char* data, unsigned int length) {
  auto* printer = static_cast<TPdfPrinter*>(closure);
  printer->document_.insert(printer->document_.end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

int32_t TPdfPrinter::GetPageWidth() const { return orientation_ == 1 ? paperHeight_ : paperWidth_; }
int32_t TPdfPrinter::GetPageHeight() const { return orientation_ == 1 ? paperWidth_ : paperHeight_; }
// 5100 pixels are 5100 * 72 / 600 = 612 points.
double TPdfPrinter::PointsWide() const { return GetPageWidth() * 72.0 / kDpi; }
double TPdfPrinter::PointsHigh() const { return GetPageHeight() * 72.0 / kDpi; }

TPrinterDeviceCaps TPdfPrinter::GetDeviceCaps() const {
  return TPrinterDeviceCaps{kDpi, kDpi, 0, 0, GetPageWidth(), GetPageHeight()};
}

void TPdfPrinter::CheckPrinting() const {
  if (!printing_) throw EVexiloException(u"Printing not in progress");
}

// Drops the previous document and reads the title once, so the title must be set beforehand.
// printing_ is set last: a failure on the way leaves the printer not printing.
void TPdfPrinter::BeginDoc() {
  if (printing_) throw EVexiloException(u"Printing in progress");
  document_.clear();
  surface_.reset(cairo_pdf_surface_create_for_stream(&TPdfPrinter::Write, this, PointsWide(), PointsHigh()));
  CheckCairoStatus(cairo_surface_status(surface_.get()));
  cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_TITLE, ToUtf8(title_).c_str());
  context_.reset(cairo_create(surface_.get()));
  CheckCairoContext(context_.get());
  printing_ = true;
}

void TPdfPrinter::NewPage(int32_t orientation) {
  CheckPrinting();
  // Emits the current page at its old size; the orientation may change only after this.
  cairo_show_page(context_.get());
  SetOrientation(orientation);
  // The size of the page to come.
  cairo_pdf_surface_set_size(surface_.get(), PointsWide(), PointsHigh());
  CheckCairoContext(context_.get());
}

void TPdfPrinter::EndDoc() {
  CheckPrinting();
  // Cleared before anything can fail, so an error below does not leave the printer stuck in a job.
  printing_ = false;
  // Every page is shown, also a last one left blank.
  cairo_show_page(context_.get());
  const cairo_status_t drawn = cairo_status(context_.get());
  context_.reset();
  cairo_surface_finish(surface_.get());
  // Read after the finish, which writes the end of the PDF. Both statuses are checked only once
  // context and surface are released.
  const cairo_status_t finished = cairo_surface_status(surface_.get());
  surface_.reset();
  CheckCairoStatus(drawn);
  CheckCairoStatus(finished);
  if (fileName_.empty()) return;
  std::ofstream file(std::filesystem::path(ToUtf8(fileName_)), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(document_.data()), std::streamsize(document_.size()));
  file.close();
  // A failed open, write or close all leave the stream in a failed state, so this one test covers
  // them.
  if (!file) throw EWriteError(u"Cannot write the document \"" + fileName_ + u"\".");
}

// A negative resolution draws directly on the device, zero uses a bitmap at the device's own
// resolution, and a positive one is the bitmap's dots per inch.
TCairoUIPrinter::TCairoUIPrinter(int32_t resolution)
    : resolution_(resolution), printer_(std::make_unique<TPdfPrinter>()) {}

TCairoUIPrinter::~TCairoUIPrinter() {
  try {
    if (canvas_) canvas_->ReleaseGraphics();
    // A page still in its bitmap is discarded here, not painted.
    pageBitmap_.reset();
    if (printer_ && printer_->GetPrinting()) printer_->EndDoc();
  } catch (...) {
    // A destructor reports nothing; EndDoc is where a failure is seen.
  }
}

// Only records the wish; the device learns of it at the next BeginDoc or NewPage.
void TCairoUIPrinter::SetLandscape(bool landscape) {
  landscape_ = landscape;
  orientationSet_ = true;
}

bool TCairoUIPrinter::Turned() const { return orientationSet_ && printer_->GetOrientation() != (landscape_ ? 1 : 0); }

void TCairoUIPrinter::BeginDoc() {
  if (orientationSet_) printer_->SetOrientation(landscape_ ? 1 : 0);
  printer_->BeginDoc();
  CreatePageCanvas();
}

void TCairoUIPrinter::EndDoc() {
  // A failure to finish the page is held back so that the device's document is still ended, then
  // raised.
  std::exception_ptr failure;
  try {
    FinishPage();
  } catch (...) {
    failure = std::current_exception();
  }
  if (printer_->GetPrinting()) printer_->EndDoc();
  if (failure) std::rethrow_exception(failure);
}

void TCairoUIPrinter::NewPage() {
  FinishPage();
  printer_->NewPage(orientationSet_ ? (landscape_ ? 1 : 0) : printer_->GetOrientation());
  CreatePageCanvas();
}

// Null outside a job. Each page gets a new canvas, so callers must fetch it again after NewPage.
std::shared_ptr<IVxlGraphics> TCairoUIPrinter::GetGraphics() { return canvas_; }

void TCairoUIPrinter::CreatePageCanvas() {
  if (resolution_ < 0) {
    // The device's canvas draws in points already.
    auto graphics = std::make_unique<TCairoUIGraphics>(printer_->GetCanvasHandle(), 72);
    graphics->SetPageUnit(TPageUnit::Point);
    canvas_ = std::make_shared<TCairoGraphics>(graphics.release(), true);
    return;
  }
  const TPrinterDeviceCaps caps = printer_->GetDeviceCaps();
  // A zero dpi would make fx or fy zero, and the page size is divided by them below.
  if (caps.DpiX <= 0 || caps.DpiY <= 0) CheckCairoStatus(CAIRO_STATUS_INVALID_SIZE);
  const double fx = resolution_ > 0 ? double(caps.DpiX) / resolution_ : 1;
  const double fy = resolution_ > 0 ? double(caps.DpiY) / resolution_ : 1;
  double pageWidth = printer_->GetPageWidth(), pageHeight = printer_->GetPageHeight();
  if (Turned()) std::swap(pageWidth, pageHeight);
  // At 600 dpi and resolution 150, fx is 4 and 5100 pixels become 1275. The bitmap never exceeds
  // the device's pixels unless the minimum of 100 applies.
  const int32_t width = std::max(100, std::min(RoundHalfEven(pageWidth / fx), RoundHalfEven(pageWidth)));
  const int32_t height = std::max(100, std::min(RoundHalfEven(pageHeight / fy), RoundHalfEven(pageHeight)));
  pageBitmap_ = CreateImageSurface(width, height);
  TCairoContextPtr context(cairo_create(pageBitmap_.get()));
  // A page starts as white paper.
  cairo_set_source_rgb(context.get(), 1, 1, 1);
  cairo_paint(context.get());
  auto graphics = std::make_unique<TCairoUIGraphics>(context.get(), 96);
  graphics->SetPageUnit(TPageUnit::Point);
  cairo_matrix_t world;
  // Scales from 96 dpi to the bitmap's real density: 600 / 96 * 1275 / 5100 = 1.5625, which is 150
  // / 96.
  cairo_matrix_init_scale(&world, caps.DpiX / 96.0 * width / pageWidth, caps.DpiY / 96.0 * height / pageHeight);
  graphics->SetWorldTransform(world);
  canvas_ = std::make_shared<TCairoGraphics>(graphics.release(), true);
}

void TCairoUIPrinter::FinishPage() {
  if (canvas_) canvas_->ReleaseGraphics();
  canvas_.reset();
  if (!pageBitmap_) return;
  // Moved out first, so the member is empty even if painting fails and a second call does nothing.
  const TCairoSurfacePtr bitmap = std::move(pageBitmap_);
  cairo_t* page = printer_->GetCanvasHandle();
  if (!page) CheckCairoStatus(CAIRO_STATUS_NULL_POINTER);
  const TPrinterDeviceCaps caps = printer_->GetDeviceCaps();
  // The bitmap covers the page: its width and height in device pixels, in the canvas's points.
  const double pointsWide = printer_->GetPageWidth() * 72.0 / caps.DpiX;
  const double pointsHigh = printer_->GetPageHeight() * 72.0 / caps.DpiY;
  // The device's context lives on across pages; without the restore the scale would carry over to
  // the next one.
  cairo_save(page);
  cairo_scale(page, pointsWide / cairo_image_surface_get_width(bitmap.get()),
              pointsHigh / cairo_image_surface_get_height(bitmap.get()));
  cairo_set_source_surface(page, bitmap.get(), 0, 0);
  cairo_paint(page);
  cairo_restore(page);
  CheckCairoContext(page);
}

// In hundredths of an inch: 5100 by 6600 pixels at 600 dpi give 850 by 1100, or 1100 by 850 when
// turned.
TUIRectangle TCairoUIPrinter::GetPrintableArea() const {
  const TPrinterDeviceCaps caps = printer_->GetDeviceCaps();
  if (caps.DpiX == 0 || caps.DpiY == 0) return TUIRectangle::Empty();
  TUIRectangle area = TUIRectangle::Create(caps.OffsetX * 100.0 / caps.DpiX, caps.OffsetY * 100.0 / caps.DpiY,
                                           printer_->GetPageWidth() * 100.0 / caps.DpiX,
                                           printer_->GetPageHeight() * 100.0 / caps.DpiY);
  if (Turned()) area = TUIRectangle::Create(area.Y, area.X, area.Height, area.Width);
  return area;
}

// The whole sheet from the physical size, starting at 0,0 without the device's offsets.
TUIRectangle TCairoUIPrinter::GetPageBounds() const {
  const TPrinterDeviceCaps caps = printer_->GetDeviceCaps();
  if (caps.DpiX == 0 || caps.DpiY == 0) return TUIRectangle::Empty();
  TUIRectangle bounds =
      TUIRectangle::Create(0, 0, caps.PhysicalWidth * 100.0 / caps.DpiX, caps.PhysicalHeight * 100.0 / caps.DpiY);
  if (Turned()) bounds = TUIRectangle::Create(0, 0, bounds.Height, bounds.Width);
  return bounds;
}

}  // namespace Vexilo
