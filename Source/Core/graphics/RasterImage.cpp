/*
 * Implements pictures held as decoded ARGB pixels: cropping, recolouring, scaling, drawing through
 * cairo and saving. Operations that alter a picture are const and return a new image, leaving the
 * source pixels untouched. Colour changes are gathered in one adjustment object, built from caller
 * attributes or from the drawing settings, and applied pixel by pixel. Scaling instead runs two
 * filter passes over premultiplied values. Saving hands the pixels to the codecs first and writes
 * the finished bytes afterwards.
 */
#include "Core/graphics/RasterImage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/graphics/CairoSurface.h"
#include "Core/graphics/GraphicsFactory.h"
#include "Core/streams/Stream.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

using TMatrix = std::array<std::array<double, 5>, 5>;

// Clamping comes before the conversion because matrix results may lie outside 0 to 1 and would
// spill into neighbouring channels when shifted. A channel of 0.5 becomes 128.
uint32_t ToByte(double channel) { return uint32_t(std::lround(std::clamp(channel, 0.0, 1.0) * 255)); }

// Bicubic weights (Keys, a = -0.5) of the source pixels around each target pixel along one axis;
// when shrinking, the kernel widens so that every source pixel counts.
struct TTaps {
  // May be negative, and the taps may also run past the last source pixel; the reader of the taps
  // has to clamp the index.
  std::vector<int32_t> First;  // first source pixel of each target pixel
  // The weights of one target pixel add up to 1.
  std::vector<std::vector<double>> Weights;
};

// The weight is 1 at distance 0, 0.5625 at 0.5, 0 at 1 and -0.0625 at 1.5. The negative part
// sharpens edges but lets sums overshoot the range of the source values.
double Cubic(double x) {
  x = std::fabs(x);
  if (x < 1) return (1.5 * x - 2.5) * x * x + 1;
  if (x < 2) return ((-0.5 * x + 2.5) * x - 4) * x + 2;
  return 0;
}

TTaps TapsFor(int32_t source, int32_t target) {
  TTaps taps;
  const double scale = double(source) / target, stretch = std::max(1.0, scale);
  for (int32_t t = 0; t < target; ++t) {
    // Pixel centres lie at half positions. Enlarging 100 pixels to 200 puts target 0 at source
    // -0.25, with taps -2 to 1; shrinking 200 to 100 puts it at 0.5, with a stretch of 2 and eight
    // taps from -3 to 4.
    const double center = (t + 0.5) * scale - 0.5;
    const int32_t first = int32_t(std::floor(center - 2 * stretch)) + 1, last = int32_t(std::floor(center + 2 * stretch));
    std::vector<double> weights;
    double sum = 0;
    for (int32_t s = first; s <= last; ++s) {
      weights.push_back(Cubic((s - center) / stretch));
      sum += weights.back();
    }
    // Sampled at whole pixels, a stretched kernel need not add up to a constant; without this
    // division plain areas could change in brightness.
    for (double& w : weights) w /= sum;
    taps.First.push_back(first);
    taps.Weights.push_back(std::move(weights));
  }
  return taps;
}

// Premultiplied channels (blue, green, red, alpha) from 0 to 255, so that transparent pixels
// lend no colour to their neighbours.
std::array<double, 4> Premultiplied(uint32_t p) {
  const double a = (p >> 24) / 255.0;
  return {(p & 0xFF) * a, ((p >> 8) & 0xFF) * a, ((p >> 16) & 0xFF) * a, double(p >> 24)};
}

uint32_t FromPremultiplied(const std::array<double, 4>& c) {
  // Colours are divided by the alpha as summed: clamping it first would tint a plain colour
  // where the kernel overshoots.
  const double a = c[3];
  // An alpha that would round to 0 gives a fully clear pixel, which also keeps the divisions below
  // away from zero and negative alphas.
  if (a < 0.5) return 0;
  // Undoes the premultiplication: a red of 128 at alpha 128 returns to 255.
  auto channel = [a](double v) { return uint32_t(std::lround(std::clamp(v * 255 / a, 0.0, 255.0))); };
  return uint32_t(std::lround(std::min(a, 255.0))) << 24 | channel(c[2]) << 16 | channel(c[1]) << 8 | channel(c[0]);
}

}  // namespace

TMatrix TColorAdjustment::Identity() {
  TMatrix m{};
  for (int i = 0; i < 5; ++i) m[i][i] = 1;
  return m;
}

// The order is fixed: colour key on the source colour, then matrix, then gamma. A pixel hit by the
// key becomes 0 at once and skips the rest, so a later constant in the matrix cannot make it
// visible again.
uint32_t TColorAdjustment::Apply(uint32_t argb) const {
  if (HasColorKey) {
    bool inside = true;
    for (int shift : {16, 8, 0}) {
      const uint32_t c = (argb >> shift) & 0xFF;
      // Both bounds are inclusive and each channel is tested on its own, so equal bounds match
      // exactly one colour.
      inside = inside && c >= ((KeyLow >> shift) & 0xFF) && c <= ((KeyHigh >> shift) & 0xFF);
    }
    if (inside) return 0;
  }
  // The trailing 1 is what lets row 4 of the matrix add its constants.
  double in[5] = {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                  (argb >> 24) / 255.0, 1};
  double out[4] = {in[0], in[1], in[2], in[3]};
  if (Matrix) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int i = 0; i < 5; ++i) sum += in[i] * (*Matrix)[i][j];
      out[j] = sum;
    }
  }
  if (Gamma > 0) {
    // Clamping first avoids a negative base, for which a fractional power is not a number. Alpha
    // takes no gamma. With a gamma of 2, a channel of 0.5 becomes 0.25.
    for (int j = 0; j < 3; ++j) out[j] = std::pow(std::clamp(out[j], 0.0, 1.0), Gamma);
  }
  return ToByte(out[3]) << 24 | ToByte(out[0]) << 16 | ToByte(out[1]) << 8 | ToByte(out[2]);
}

// Replaces the whole matrix, as SetColorRange does, so of these two calls the last one wins. A
// factor of 0.5 takes alpha 255 to 128.
void TRasterImageAttributes::SetAlphaFactor(double factor) {
  TMatrix m = TColorAdjustment::Identity();
  m[3][3] = factor;
  adjustment_.Matrix = m;
}

void TRasterImageAttributes::SetColorRange(TUIColor first, TUIColor second) {
  const uint32_t a = first.ToArgb(), b = second.ToArgb();
  TMatrix m{};
  m[4][4] = 1;
  // Channel order of the matrix: red, green, blue, alpha.
  const int shifts[4] = {16, 8, 0, 24};
  for (int i = 0; i < 4; ++i) {
    const double from = ((a >> shifts[i]) & 0xFF) / 255.0, to = ((b >> shifts[i]) & 0xFF) / 255.0;
    // Maps 0 to the first colour's channel and 1 to the second's, linearly between: with 0.2 and
    // 0.8, an input of 0.25 gives 0.25 * 0.6 + 0.2 = 0.35. Alpha is mapped in the same way.
    m[i][i] = to - from;
    m[4][i] = from;
  }
  adjustment_.Matrix = m;
}

std::unique_ptr<TUIImage> TRasterImage::Adjusted(const TColorAdjustment& adjustment) const {
  TDecodedImage copy = image_;
  copy.Format = TXlsImgType::Unknown;
  copy.Indexed8 = false;
  copy.DpiX = copy.DpiY = 96;
  if (!adjustment.IsEmpty()) {
    for (uint32_t& p : copy.Pixels) p = adjustment.Apply(p);
  }
  return std::make_unique<TRasterImage>(std::move(copy));
}

std::unique_ptr<TUIImage> TRasterImage::ConvertToBitmap(const TUIImageAttributes* attributes) const {
  // Null attributes, or attributes of another class, give a null pointer here and so a copy with
  // unchanged colours.
  const auto* own = dynamic_cast<const TRasterImageAttributes*>(attributes);
  return Adjusted(own ? own->Adjustment() : TColorAdjustment());
}

std::unique_ptr<TUIImage> TRasterImage::ToBlackAndWhite() const {
  // Each colour channel is cut at half intensity.
  TColorAdjustment adjustment;
  TMatrix m = TColorAdjustment::Identity();
  for (int i = 0; i < 3; ++i) {
    // The steep slope leaves no middle values once the result is clamped: channel 127 gives about
    // -196 and ends at 0, channel 128 gives about 196 and ends at 255. As channels are cut
    // separately, coloured results such as pure red remain possible; alpha is kept.
    m[i][i] = 100000;
    m[4][i] = -50000;
  }
  adjustment.Matrix = m;
  return Adjusted(adjustment);
}

std::unique_ptr<TUIImage> TRasterImage::ToGrayscale() const {
  TColorAdjustment adjustment;
  TMatrix m = TColorAdjustment::Identity();
  // All three outputs get the same weighted sum. The weights add up to 1, so white stays white;
  // pure green becomes 150 in each channel. Alpha keeps its identity row.
  for (int j = 0; j < 3; ++j) {
    m[0][j] = 0.3;
    m[1][j] = 0.59;
    m[2][j] = 0.11;
  }
  adjustment.Matrix = m;
  return Adjusted(adjustment);
}

// A pixel-exact copy: encoding through a palette format to copy would lose colours and alpha.
std::unique_ptr<TUIImage> TRasterImage::Clone() const { return std::make_unique<TRasterImage>(image_); }

// Cuts the rectangle out without scaling: its size becomes the size of the new image, at least 1
// by 1, and its corner selects where reading starts. Colour key, gamma and matrix are combined
// into one adjustment for the copied pixels.
std::unique_ptr<TUIImage> TRasterImage::DrawImage(const TUIRectangle& rect, const TImageAdjustments& adjust) const {
  const int64_t width = std::max(1, RoundToInt(rect.Width)), height = std::max(1, RoundToInt(rect.Height));
  CheckImageSize(width, height);
  TColorAdjustment adjustment;
  if (adjust.TransparentColor != -1) {
    // The stored colour has red in its lowest byte.
    const uint32_t bgr = uint32_t(adjust.TransparentColor);
    adjustment.HasColorKey = true;
    // Red and blue trade places: a stored 0x0000FF becomes the key 0xFFFF0000. Equal low and high
    // bounds make just this colour transparent.
    adjustment.KeyLow = adjustment.KeyHigh = 0xFF000000u | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
  }
  // Gamma is a fixed-point number in which 65536 stands for 1.0; 0 means that none is set.
  if (adjust.Gamma != 0) adjustment.Gamma = adjust.Gamma / 65536.0;
  if (adjust.AdjustColors) {
    TMatrix m = TColorAdjustment::Identity();
    // A recolour colour takes precedence: contrast and brightness are then not used, though the
    // colour key and gamma still apply.
    if (!adjust.Recolor.IsEmpty()) {
      // Every pixel in the recolour colour, its alpha scaled by the colour's.
      const TUIColor c = adjust.Recolor;
      for (int i = 0; i < 3; ++i) m[i][i] = 0;
      m[4][0] = c.R() / 255.0, m[4][1] = c.G() / 255.0, m[4][2] = c.B() / 255.0;
      m[3][3] = c.A() / 255.0;
    } else {
      const double contrast = adjust.Contrast / 65536.0, brightness = adjust.Brightness / 32768.0;
      for (int i = 0; i < 3; ++i) {
        m[i][i] = contrast;
        // Contrast pivots on the middle of the range, with half the brightness added both before
        // and after it. Contrast 1 and brightness 0 give an offset of 0 and so no change; contrast
        // 2 and brightness 0 give -0.5, which keeps 0.5 at 0.5.
        m[4][i] = contrast * (brightness - 1) / 2 + (brightness + 1) / 2;
      }
    }
    adjustment.Matrix = m;
  }

  TDecodedImage target;
  target.Width = int32_t(width);
  target.Height = int32_t(height);
  target.DpiX = image_.DpiX;
  target.DpiY = image_.DpiY;
  target.Pixels.assign(size_t(width) * size_t(height), 0);
  // Rectangle corners are whole pixels; a part of the rectangle outside the picture stays clear.
  const int64_t left = RoundToInt(rect.X), top = RoundToInt(rect.Y);
  const int64_t sourceX = std::max<int64_t>(0, left), sourceY = std::max<int64_t>(0, top);
  // A negative corner moves the picture into the target: with X = -3, a width of 10 and a picture
  // 20 wide, copying starts at target column 3 and covers min(20, 7) = 7 columns.
  const int64_t targetX = std::max<int64_t>(0, -left), targetY = std::max<int64_t>(0, -top);
  // Zero or negative when rectangle and picture do not overlap; the loops then copy nothing and
  // the target stays clear.
  const int64_t columns = std::min(image_.Width - sourceX, width - targetX);
  const int64_t rows = std::min(image_.Height - sourceY, height - targetY);
  for (int64_t y = 0; y < rows; ++y) {
    const uint32_t* from = image_.Pixels.data() + size_t((sourceY + y) * image_.Width + sourceX);
    uint32_t* to = target.Pixels.data() + size_t((targetY + y) * width + targetX);
    for (int64_t x = 0; x < columns; ++x) to[x] = adjustment.IsEmpty() ? from[x] : adjustment.Apply(from[x]);
  }
  return std::make_unique<TRasterImage>(std::move(target));
}

// The copy has twice the rectangle's truncated size in pixels: a width of 10.7 gives 20. The
// rectangle's position is not used.
std::unique_ptr<TUIImage> TRasterImage::CreateScaledCopy(const TUIRectangle& rect) const {
  const double wholeWidth = std::trunc(rect.Width), wholeHeight = std::trunc(rect.Height);
  // Written as a negated "less than" so that NaN is refused too. The limit also keeps the doubled
  // size, below 2 000 000 000, within 32 bits.
  if (!(std::fabs(wholeWidth) < 1e9 && std::fabs(wholeHeight) < 1e9)) throw ERangeError(u"Range check error: scaled size");
  const int64_t width = int64_t(wholeWidth) * 2, height = int64_t(wholeHeight) * 2;
  TDecodedImage target;
  target.Width = int32_t(std::max<int64_t>(width, 1));
  target.Height = int32_t(std::max<int64_t>(height, 1));
  CheckImageSize(target.Width, target.Height);
  target.Pixels.assign(size_t(target.Width) * size_t(target.Height), 0);
  // A size that truncates to zero or is negative gives a clear image instead of an error: 0.4 by 5
  // becomes 1 by 10 empty pixels.
  if (width < 1 || height < 1) return std::make_unique<TRasterImage>(std::move(target));
  // The rows scaled first hold the source's height times the target's width.
  CheckImageSize(target.Width, image_.Height);

  const TTaps across = TapsFor(image_.Width, target.Width), down = TapsFor(image_.Height, target.Height);
  // Taps beyond an edge read the edge pixel again, so borders do not fade towards transparent.
  auto clampTo = [](int64_t i, int32_t size) { return size_t(std::clamp<int64_t>(i, 0, size - 1)); };
  std::vector<std::array<double, 4>> rows(size_t(image_.Height) * size_t(target.Width));
  for (int32_t y = 0; y < image_.Height; ++y) {
    for (int32_t x = 0; x < target.Width; ++x) {
      std::array<double, 4> sum{};
      for (size_t k = 0; k < across.Weights[x].size(); ++k) {
        const auto c = Premultiplied(image_.Pixels[size_t(y) * size_t(image_.Width) + clampTo(across.First[x] + int64_t(k), image_.Width)]);
        for (int i = 0; i < 4; ++i) sum[i] += c[i] * across.Weights[x][k];
      }
      // Kept as unrounded, unclamped premultiplied sums, so that overshoot and fractions survive
      // into the vertical pass.
      rows[size_t(y) * size_t(target.Width) + size_t(x)] = sum;
    }
  }
  for (int32_t y = 0; y < target.Height; ++y) {
    for (int32_t x = 0; x < target.Width; ++x) {
      std::array<double, 4> sum{};
      for (size_t k = 0; k < down.Weights[y].size(); ++k) {
        const auto& c = rows[clampTo(down.First[y] + int64_t(k), image_.Height) * size_t(target.Width) + size_t(x)];
        for (int i = 0; i < 4; ++i) sum[i] += c[i] * down.Weights[y][k];
      }
      // Rounding and the return to plain ARGB happen only here, once per pixel.
      target.Pixels[size_t(y) * size_t(target.Width) + size_t(x)] = FromPremultiplied(sum);
    }
  }
  return std::make_unique<TRasterImage>(std::move(target));
}

std::unique_ptr<TUIMultiPageSaver> TRasterImage::CreateMultiPageSaver(TStream& stream, int32_t exportKind) const {
  const TTiffCoding coding = exportKind == 15   ? TTiffCoding::FaxGroup3
                             : exportKind == 16 ? TTiffCoding::FaxGroup4
                                                : TTiffCoding::Lzw;
  // The saver keeps a reference to the stream, so the stream must outlive it. This image is
  // already its first page; the caller adds any further pages and then calls Finish.
  auto saver = std::make_unique<TRasterMultiPageSaver>(stream, coding);
  saver->AddPage(*this);
  return saver;
}

void TRasterMultiPageSaver::AddPage(const TUIImage& image) {
  const auto* raster = dynamic_cast<const TRasterImage*>(&image);
  // Pages are taken as decoded pixels, which only a TRasterImage provides here.
  if (!raster) RaiseCoreError(VxlErr::InvalidImageFormat);
  writer_.AddPage(raster->Data());
}

void TRasterMultiPageSaver::Finish() {
  const TBytes bytes = writer_.Finish();
  WriteStreamBuffer(stream_, bytes.data(), int64_t(bytes.size()));
}

void TRasterImage::DrawOnBitmap(cairo_t* device, double scale) const {
  if (!device) CheckCairoStatus(CAIRO_STATUS_NULL_POINTER);
  // Made before the context is saved, so an exception while building the surface leaves no
  // unmatched save on the caller's context.
  const TCairoSurfacePtr surface = SurfaceFromImage(image_);
  cairo_save(device);
  cairo_scale(device, scale, scale);
  cairo_set_source_surface(device, surface.get(), 0, 0);
  cairo_paint(device);
  // Takes back the scale and the source surface, so the caller's drawing state is as it was
  // before.
  cairo_restore(device);
  // A cairo context keeps its first error and ignores later drawing, so one check at the end
  // covers all the calls above.
  CheckCairoContext(device);
}

void TRasterImage::SaveToStream(TStream& stream, TXlsImgType format) const {
  // Encoding finishes before the first write, so a picture that cannot be encoded leaves the
  // stream untouched.
  const TBytes bytes = EncodeImage(image_, format);
  WriteStreamBuffer(stream, bytes.data(), int64_t(bytes.size()));
}

void TRasterImage::SaveToFile(const std::u16string& fileName, TXlsImgType format) const {
  if (format == TXlsImgType::Unknown) format = ImageFormatFromExtension(fileName);
  // Must come before the file is opened: opening truncates it, and a failed encoding would
  // otherwise destroy an existing file.
  const TBytes bytes = EncodeImage(image_, format);
  std::ofstream file(std::filesystem::path(ToUtf8(fileName)), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the buffered bytes. Failures in opening, writing or closing all stay recorded
  // in the stream's state, so the single test after the close catches each of them.
  file.close();
  if (!file) throw EWriteError(u"Cannot write the picture file \"" + fileName + u"\".");
}

}  // namespace Vexilo
