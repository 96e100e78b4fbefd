#pragma once
// Printing through the drawing layer: a print job (TUIPrinter) whose pages are drawn through the
// canvas, over a printer device (TAbstractPrinter) that makes the pages.

#include <cstdint>
#include <memory>
#include <string>

#include "Core/graphics/UIGeometry.h"

typedef struct _cairo cairo_t;

namespace Vexilo {

class IVxlGraphics;

// What a printer device reports of itself (the device capabilities): resolution in dots per inch,
// the unprintable margin at the top left and the whole paper in device pixels.
struct TPrinterDeviceCaps {
  int32_t DpiX = 0;
  int32_t DpiY = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  int32_t PhysicalWidth = 0;
  int32_t PhysicalHeight = 0;
};

// A printer device. Orientation 0 is portrait, 1 landscape. Its canvas handle draws in points from
// the paper's top left corner.
class TAbstractPrinter {
 public:
  virtual ~TAbstractPrinter() = default;
  virtual std::u16string GetTitle() const = 0;
  virtual void SetTitle(const std::u16string& title) = 0;
  virtual int32_t GetOrientation() const = 0;
  // Takes effect at the next BeginDoc or NewPage.
  virtual void SetOrientation(int32_t orientation) = 0;
  // The context pages are drawn on, while printing.
  virtual cairo_t* GetHandle() const = 0;
  virtual bool GetPrinting() const = 0;
  virtual void BeginDoc() = 0;
  virtual void EndDoc() = 0;
  // Ends the current page and starts one in that orientation.
  virtual void NewPage(int32_t orientation) = 0;
  // The printable part of the page in device pixels.
  virtual int32_t GetPageHeight() const = 0;
  virtual int32_t GetPageWidth() const = 0;
  virtual cairo_t* GetCanvasHandle() const = 0;
  virtual TPrinterDeviceCaps GetDeviceCaps() const = 0;
};

// A print job. With a negative resolution pages are drawn directly on the device in points;
// otherwise on a bitmap of that resolution (0: the device's) painted onto the page when it ends.
class TUIPrinter {
 public:
  virtual ~TUIPrinter() = default;
  virtual std::u16string GetTitle() const = 0;
  virtual void SetTitle(const std::u16string& title) = 0;
  virtual bool GetLandscape() const = 0;
  // Applied at the next BeginDoc and to every page started afterwards.
  virtual void SetLandscape(bool landscape) = 0;
  virtual void BeginDoc() = 0;
  // Ends the document even when finishing the last page raised (and then raises).
  virtual void EndDoc() = 0;
  virtual void NewPage() = 0;
  // The canvas of the current page.
  virtual std::shared_ptr<IVxlGraphics> GetGraphics() = 0;
  // Both in 1/100 inch; empty when the device reports no resolution.
  virtual TUIRectangle GetPrintableArea() const = 0;
  virtual TUIRectangle GetPageBounds() const = 0;
  // Frees the device used so far and takes this one.
  virtual void SetPrinter(std::unique_ptr<TAbstractPrinter> printer) = 0;
};

}  // namespace Vexilo
