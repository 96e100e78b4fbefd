// TIFF through libtiff over bytes in memory: the first page, every layout and compression libtiff
// reads, turned into RGBA by libtiff's own conversion. libtiff's allocations are capped and its
// messages silenced; the page's size is checked before the pixels are allocated.
#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "Core/errors/CoreErrors.h"
#include "Core/graphics/ImageCodecs.h"

namespace Vexilo {

namespace {

// The limit holds for each single allocation libtiff makes, not for their sum.
constexpr tmsize_t kMaxLibTiffAllocation = tmsize_t(256) * 1024 * 1024;

// Reading views the caller's bytes; writing grows Out (and reads it back).
struct TTiffBuffer {
  std::span<const uint8_t> In;
  TBytes* Out = nullptr;
  // When writing, this may lie beyond the end of Out; WriteProc then closes the gap.
  uint64_t Position = 0;
  uint64_t Size() const { return Out ? Out->size() : In.size(); }
};

// Writing reads back too: a new page is linked from the directory written before it.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* b = static_cast<TTiffBuffer*>(handle);
  const std::span<const uint8_t> data = b->Out ? std::span<const uint8_t>(*b->Out) : b->In;
  // At or past the end nothing is read. A request crossing the end is cut short: with 10 bytes,
  // position 8 and size 4, two bytes are copied and 2 is returned.
  if (size <= 0 || b->Position >= data.size()) return 0;
  const size_t n = std::min<uint64_t>(uint64_t(size), data.size() - b->Position);
  std::memcpy(buffer, data.data() + b->Position, n);
  b->Position += n;
  return tmsize_t(n);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* b = static_cast<TTiffBuffer*>(handle);
  if (!b->Out || size < 0) return -1;
  // Out grows only when the write passes its end; earlier bytes are overwritten in place. A gap
  // left by a seek becomes zeros: 100 bytes, position 110 and size 4 give 114 bytes. The data
  // pointer must be taken after the resize, which may move the bytes.
  if (b->Out->size() < b->Position + uint64_t(size)) b->Out->resize(b->Position + uint64_t(size));
  std::memcpy(b->Out->data() + b->Position, buffer, size_t(size));
  b->Position += uint64_t(size);
  return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* b = static_cast<TTiffBuffer*>(handle);
  uint64_t base = whence == SEEK_CUR ? b->Position : whence == SEEK_END ? b->Size() : 0;
  const uint64_t target = base + offset;  // offsets are unsigned; a wrapped one is caught below
  // A negative relative offset arrives as a huge unsigned number: from position 100, -4 wraps to
  // 96, which is below the base and refused. Relative seeks therefore only go forward.
  if (target < base && whence != SEEK_SET) return toff_t(-1);
  // A reader may stand exactly at the end but not past it; a writer may go further.
  if (!b->Out && target > b->In.size()) return toff_t(-1);
  b->Position = target;
  return target;
}

// Nothing to release: the bytes belong to the owner of the TTiffBuffer.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<TTiffBuffer*>(handle)->Size(); }
// Zero tells libtiff that no mapping is available, so it goes through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}
// A non-zero result marks the message as handled, which keeps libtiff from passing it to its
// global handler.
int SilentHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closes the handle on every way out, exceptions included. TIFFClose may still call the procs, so
// the buffer must be declared before the guard and outlive it.
struct TTiffGuard {
  TIFF* Tiff = nullptr;
  ~TTiffGuard() {
    if (Tiff) TIFFClose(Tiff);
  }
};

// The buffer's address becomes libtiff's client handle, so the buffer must not move while the file
// is open. Returns null when libtiff refuses the data.
TIFF* OpenTiff(TTiffBuffer& buffer, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibTiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, SilentHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, SilentHandler, nullptr);
  TIFF* tiff = TIFFClientOpenExt("picture", mode, &buffer, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                 MapProc, UnmapProc, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

double DotsPerInch(TIFF* tiff, ttag_t tag, uint16_t unit) {
  float value = 0;
  // Written as a negated range so that NaN fails too. A missing or out-of-range value counts as
  // 96; the range is tested before any conversion, so 100 per centimetre passes and becomes 254.
  if (!TIFFGetField(tiff, tag, &value) || !(value >= 1 && value < 1e6)) return 96;
  return unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
}

}  // namespace

TDecodedImage DecodeTiff(std::span<const uint8_t> bytes) {
  TTiffBuffer buffer{bytes};
  TTiffGuard guard{OpenTiff(buffer, "rm")};
  TIFF* tiff = guard.Tiff;
  if (!tiff) RaiseInvalidImage();
  uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)) {
    RaiseInvalidImage();
  }
  CheckImageSize(width, height);
  // libtiff writes its explanation here and expects room for 1024 characters; the text is dropped.
  char reason[1024];
  if (!TIFFRGBAImageOK(tiff, reason)) RaiseInvalidImage();

  TDecodedImage image;
  image.Width = int32_t(width);
  image.Height = int32_t(height);
  image.Format = TXlsImgType::Tiff;
  uint16_t photometric = 0, bits = 0, unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  // True only for palette pages with 8 bits per sample; a page without a photometric tag counts as
  // not indexed.
  image.Indexed8 = TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_PALETTE && bits == 8;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  image.DpiX = DotsPerInch(tiff, TIFFTAG_XRESOLUTION, unit);
  image.DpiY = DotsPerInch(tiff, TIFFTAG_YRESOLUTION, unit);
  image.Pixels.resize(size_t(width) * size_t(height));
  // Top-left orientation puts the top row first in Pixels. The final 0 lets libtiff carry on past
  // read errors instead of stopping at the first.
  if (!TIFFReadRGBAImageOriented(tiff, width, height, image.Pixels.data(), ORIENTATION_TOPLEFT, 0)) RaiseInvalidImage();
  // libtiff hands out red in the low byte and premultiplied alpha.
  for (uint32_t& p : image.Pixels) {
    const uint32_t a = TIFFGetA(p);
    uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
    // Divides the alpha back out, rounding to nearest: alpha 128 and red 64 give (64 * 255 + 64) /
    // 128 = 128. Alpha 0 would divide by zero and 255 changes nothing, so both are skipped. The
    // cap covers colours larger than their alpha.
    if (a != 0 && a != 255) {
      r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
      g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
      b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
    }
    p = a << 24 | r << 16 | g << 8 | b;
  }
  return image;
}

namespace {

// One page as 8-bit RGB (or RGBA when any pixel is not opaque), LZW-coded.
bool WriteColorPage(TIFF* tiff, const TDecodedImage& image) {
  const bool opaque = std::all_of(image.Pixels.begin(), image.Pixels.end(), [](uint32_t p) { return p >> 24 == 0xFF; });
  const uint16_t samples = opaque ? 3 : 4;
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  if (!opaque) {
    // Pixels hold straight colour values, so the alpha is declared unassociated; a reader would
    // otherwise take the colours as already multiplied.
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  // Asked for only after width, samples, bits and compression are set, since the default strip
  // size depends on them.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  std::vector<uint8_t> row(size_t(image.Width) * samples);
  for (int32_t y = 0; y < image.Height; ++y) {
    for (int32_t x = 0; x < image.Width; ++x) {
      const uint32_t p = image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)];
      uint8_t* sample = row.data() + size_t(x) * samples;
      sample[0] = uint8_t(p >> 16);
      sample[1] = uint8_t(p >> 8);
      sample[2] = uint8_t(p);
      if (samples == 4) sample[3] = uint8_t(p >> 24);
    }
    if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) != 1) return false;
  }
  return true;
}

// One page in black and white for the fax codings: a pixel darker than half (laid over white)
// is black.
bool WriteFaxPage(TIFF* tiff, const TDecodedImage& image, uint16_t compression) {
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  // With this photometric a set bit is black, so a cleared row is white.
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(image.Height));
  std::vector<uint8_t> row((size_t(image.Width) + 7) / 8);
  for (int32_t y = 0; y < image.Height; ++y) {
    // Black pixels are only OR-ed in, so bits of the previous row would remain without this.
    std::fill(row.begin(), row.end(), 0);
    for (int32_t x = 0; x < image.Width; ++x) {
      const uint32_t p = image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)], a = p >> 24;
      const uint32_t grey = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
      // Opaque red has grey 255 * 30 / 100 = 76 and turns black; black at alpha 100 comes to 155
      // over white and stays white. Bits run from the high end: x = 10 sets 0x20 in byte 1.
      if ((grey * a + 255 * (255 - a)) / 255 < 128) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    }
    if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) != 1) return false;
  }
  return true;
}

}  // namespace

// The member order matters: Guard is destroyed first and may still write through Buffer into Out.
// Being on the heap, the state keeps the addresses libtiff and Buffer hold even if its owner
// moves.
struct TTiffPageWriter::TState {
  TBytes Out;
  TTiffBuffer Buffer{{}, &Out};
  TTiffGuard Guard;
};

TTiffPageWriter::TTiffPageWriter(TTiffCoding coding) : coding_(coding), state_(std::make_unique<TState>()) {
  state_->Guard.Tiff = OpenTiff(state_->Buffer, "w");
  if (!state_->Guard.Tiff) RaiseCoreError(VxlErr::InvalidImage);
}

TTiffPageWriter::~TTiffPageWriter() = default;

void TTiffPageWriter::AddPage(const TDecodedImage& image) {
  TIFF* tiff = state_->Guard.Tiff;
  if (!tiff) RaiseCoreError(VxlErr::InternalError);  // finished
  // The size goes in before the page functions run, because strip and scanline sizes are computed
  // from it.
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.Width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.Height));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(image.DpiX));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(image.DpiY));
  bool ok = false;
  switch (coding_) {
    case TTiffCoding::Lzw: ok = WriteColorPage(tiff, image); break;
    case TTiffCoding::FaxGroup3: ok = WriteFaxPage(tiff, image, COMPRESSION_CCITTFAX3); break;
    case TTiffCoding::FaxGroup4: ok = WriteFaxPage(tiff, image, COMPRESSION_CCITTFAX4); break;
  }
  // Writing the directory completes this page and leaves the handle with a fresh one, so the next
  // AddPage sets all its tags anew.
  if (!ok || !TIFFWriteDirectory(tiff)) RaiseCoreError(VxlErr::InvalidImage);
}

TBytes TTiffPageWriter::Finish() {
  TIFF* tiff = state_->Guard.Tiff;
  if (!tiff) RaiseCoreError(VxlErr::InternalError);
  // Cleared so that the guard does not close the handle a second time, and so that a later AddPage
  // or Finish raises the internal error.
  state_->Guard.Tiff = nullptr;
  // Closing flushes what libtiff still holds into Out, so the bytes may be moved out only
  // afterwards.
  TIFFClose(tiff);
  return std::move(state_->Out);
}

TBytes EncodeTiff(const TDecodedImage& image) {
  TTiffPageWriter writer(TTiffCoding::Lzw);
  writer.AddPage(image);
  return writer.Finish();
}

}  // namespace Vexilo
