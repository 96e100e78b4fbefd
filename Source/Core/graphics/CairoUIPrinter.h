#pragma once
// Printing on this platform: the print job of the Cairo back end over a printer device. The device
// this platform offers is a PDF document (TPdfPrinter) in place of a physical printer: each page
// of the job is a page of the document.

#include <cairo.h>

#include <memory>
#include <string>

#include "Core/graphics/CairoSurface.h"
#include "Core/graphics/UIPrinter.h"
#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

class TCairoGraphics;

// A PDF document as the printer: it reports 600 dpi as a laser printer does, no unprintable margin,
// and the paper of a paper code (A4 for a code without a size); each page has its own orientation.
// The document is complete at EndDoc, in memory and, when a file name was given, in that file.
class TPdfPrinter : public TAbstractPrinter {
 public:
  static constexpr int32_t kDpi = 600;
  explicit TPdfPrinter(int32_t paperCode = 9);
  ~TPdfPrinter() override;

  void SetFileName(const std::u16string& fileName) { fileName_ = fileName; }
  // The last document ended.
  const TBytes& GetDocument() const { return document_; }

  std::u16string GetTitle() const override { return title_; }
  void SetTitle(const std::u16string& title) override { title_ = title; }
  int32_t GetOrientation() const override { return orientation_; }
  void SetOrientation(int32_t orientation) override { orientation_ = orientation == 1 ? 1 : 0; }
  cairo_t* GetHandle() const override { return context_.get(); }
  bool GetPrinting() const override { return printing_; }
  // The title becomes the document's title.
  void BeginDoc() override;
  void EndDoc() override;
  void NewPage(int32_t orientation) override;
  int32_t GetPageHeight() const override;
  int32_t GetPageWidth() const override;
  cairo_t* GetCanvasHandle() const override { return context_.get(); }
  TPrinterDeviceCaps GetDeviceCaps() const override;

 private:
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length);
  void CheckPrinting() const;
  double PointsWide() const;
  double PointsHigh() const;
  int32_t paperWidth_ = 0, paperHeight_ = 0;  // device pixels, portrait
  int32_t orientation_ = 0;
  std::u16string title_, fileName_;
  TCairoSurfacePtr surface_;
  TCairoContextPtr context_;
  TBytes document_;
  bool printing_ = false;
};

class TCairoUIPrinter : public TUIPrinter {
 public:
  // The device is a new TPdfPrinter until SetPrinter replaces it.
  explicit TCairoUIPrinter(int32_t resolution);
  // Ends a document still printing; never raises (EndDoc reports failures).
  ~TCairoUIPrinter() override;

  std::u16string GetTitle() const override { return printer_->GetTitle(); }
  void SetTitle(const std::u16string& title) override { printer_->SetTitle(title); }
  bool GetLandscape() const override { return printer_->GetOrientation() == 1; }
  void SetLandscape(bool landscape) override;
  void BeginDoc() override;
  void EndDoc() override;
  void NewPage() override;
  std::shared_ptr<IVxlGraphics> GetGraphics() override;
  TUIRectangle GetPrintableArea() const override;
  TUIRectangle GetPageBounds() const override;
  void SetPrinter(std::unique_ptr<TAbstractPrinter> printer) override { printer_ = std::move(printer); }

 private:
  // The orientation asked for differs from the device's, which reports its sizes the other way.
  bool Turned() const;
  void CreatePageCanvas();
  void FinishPage();
  int32_t resolution_;
  std::unique_ptr<TAbstractPrinter> printer_;
  std::shared_ptr<TCairoGraphics> canvas_;
  TCairoSurfacePtr pageBitmap_;
  bool landscape_ = false;
  bool orientationSet_ = false;
};

}  // namespace Vexilo
