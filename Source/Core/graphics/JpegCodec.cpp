// JPEG through libjpeg(-turbo). libjpeg reports errors by a jump back to the caller: each phase
// runs in a small function whose frame holds nothing with a destructor, so the jump skips none,
// and the state that must be released lives in the caller's guard.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "Core/errors/CoreErrors.h"
#include "Core/graphics/ImageCodecs.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

// A progressive file can repeat scans without end; real files have a few dozen.
constexpr int kMaxProgressiveScans = 500;
constexpr long kMaxCodecMemory = 512L * 1024 * 1024;

// Manager must stay the first member: OnJpegError casts libjpeg's pointer to it back to the whole
// TJpegError to find Jump.
struct TJpegError {
  jpeg_error_mgr Manager;
  jmp_buf Jump;
};

// libjpeg does not expect error_exit to return. The function that called setjmp must still be
// running, which is why each phase sets its own jump point.
void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1); }
void OnJpegMessage(j_common_ptr) {}  // warnings of damaged data are not printed

void OnJpegProgress(j_common_ptr info) {
  // Scan 500 still passes and scan 501 aborts. The is_decompressor test comes first because the
  // cast is valid only for a reader.
  if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxProgressiveScans) {
    OnJpegError(info);
  }
}

// libjpeg's error manager with the jump back and without printed warnings.
jpeg_error_mgr* JumpingErrors(TJpegError& error) {
  // Fills in the default handlers, so the two replacements have to follow it.
  jpeg_error_mgr* manager = jpeg_std_error(&error.Manager);
  manager->error_exit = OnJpegError;
  manager->output_message = OnJpegMessage;
  return manager;
}

// Info points at Error and Progress in this same object, so a reader must not be copied or moved
// once ReadJpegHeader has run.
struct TJpegReader {
  jpeg_decompress_struct Info{};
  TJpegError Error{};
  jpeg_progress_mgr Progress{};
  bool Created = false;
  ~TJpegReader() {
    if (Created) jpeg_destroy_decompress(&Info);
  }
};

bool ReadJpegHeader(TJpegReader& reader, const uint8_t* data, size_t size) {
  // Set before the decompressor is created, because creation can already report an error.
  reader.Info.err = JumpingErrors(reader.Error);
  if (setjmp(reader.Error.Jump)) return false;
  jpeg_create_decompress(&reader.Info);
  reader.Created = true;
  // Creation clears the structure apart from err, so the memory limit and the progress hook can be
  // set only now.
  reader.Info.mem->max_memory_to_use = kMaxCodecMemory;
  reader.Progress.progress_monitor = OnJpegProgress;
  reader.Info.progress = &reader.Progress;
  // libjpeg keeps the pointer without copying, so the data must stay alive until ReadJpegRows is
  // done.
  jpeg_mem_src(&reader.Info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&reader.Info, TRUE);
  return true;
}

bool ReadJpegRows(TJpegReader& reader, uint8_t* pixels, size_t stride) {
  if (setjmp(reader.Error.Jump)) return false;
  jpeg_start_decompress(&reader.Info);
  while (reader.Info.output_scanline < reader.Info.output_height) {
    JSAMPROW row = pixels + size_t(reader.Info.output_scanline) * stride;
    // Without a row output_scanline does not advance, and the loop would not end.
    if (jpeg_read_scanlines(&reader.Info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(&reader.Info);
  return true;
}

// CMYK as stored by Adobe applications is inverted (0 = full ink).
uint32_t CmykToArgb(const uint8_t* cmyk, bool inverted) {
  uint32_t c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
  // From here on the values are brightness, not ink, and each colour is scaled by black: c = 100
  // and k = 51 give a red of 100 * 51 / 255 = 20.
  if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
  return 0xFF000000u | (c * k / 255) << 16 | (m * k / 255) << 8 | (y * k / 255);
}

// jpeg_mem_dest allocates Output with malloc, hence free in the destructor; a null Output is
// harmless there.
struct TJpegWriter {
  jpeg_compress_struct Info{};
  TJpegError Error{};
  unsigned char* Output = nullptr;
  unsigned long OutputSize = 0;
  bool Created = false;
  ~TJpegWriter() {
    if (Created) jpeg_destroy_compress(&Info);
    std::free(Output);
  }
};

bool WriteJpeg(TJpegWriter& writer, const uint8_t* pixels, int32_t width, int32_t height, int32_t dpi) {
  writer.Info.err = JumpingErrors(writer.Error);
  if (setjmp(writer.Error.Jump)) return false;
  jpeg_create_compress(&writer.Info);
  writer.Created = true;
  jpeg_mem_dest(&writer.Info, &writer.Output, &writer.OutputSize);
  writer.Info.image_width = JDIMENSION(width);
  writer.Info.image_height = JDIMENSION(height);
  writer.Info.input_components = 4;
  writer.Info.in_color_space = JCS_EXT_BGRX;
  // Derives its settings from in_color_space, which must be set before, and resets the density,
  // which must be set after.
  jpeg_set_defaults(&writer.Info);
  jpeg_set_quality(&writer.Info, 75, TRUE);
  writer.Info.density_unit = 1;
  writer.Info.X_density = writer.Info.Y_density = UINT16(dpi);
  jpeg_start_compress(&writer.Info, TRUE);
  while (writer.Info.next_scanline < writer.Info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(pixels) + size_t(writer.Info.next_scanline) * size_t(width) * 4;
    jpeg_write_scanlines(&writer.Info, &row, 1);
  }
  // Flushes the last data and sets the final Output and OutputSize, which the caller reads.
  jpeg_finish_compress(&writer.Info);
  return true;
}

}  // namespace

TDecodedImage DecodeJpeg(std::span<const uint8_t> bytes) {
  TJpegReader reader;
  if (!ReadJpegHeader(reader, bytes.data(), bytes.size())) RaiseInvalidImage();
  jpeg_decompress_struct& info = reader.Info;
  // Must precede the resize below, since the header can declare any size.
  CheckImageSize(info.image_width, info.image_height);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // libjpeg does not convert CMYK to RGB, so those files come out as CMYK and are converted below.
  // Both choices take four bytes per pixel, so the rows fit straight into Pixels.
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;

  TDecodedImage image;
  image.Width = int32_t(info.image_width);
  image.Height = int32_t(info.image_height);
  image.Format = TXlsImgType::Jpeg;
  if (info.density_unit == 1 || info.density_unit == 2) {
    // Unit 2 is dots per centimetre: a density of 118 becomes 118 * 2.54 = 299.72 dpi. Without a
    // unit, or with a zero density, the default of 96 stays.
    const double perInch = info.density_unit == 1 ? 1 : 2.54;
    if (info.X_density > 0 && info.Y_density > 0) {
      image.DpiX = info.X_density * perInch;
      image.DpiY = info.Y_density * perInch;
    }
  }
  image.Pixels.resize(size_t(image.Width) * size_t(image.Height));
  uint8_t* pixels = reinterpret_cast<uint8_t*>(image.Pixels.data());
  if (!ReadJpegRows(reader, pixels, size_t(image.Width) * 4)) RaiseInvalidImage();
  if (info.output_width != JDIMENSION(image.Width) || info.output_height != JDIMENSION(image.Height)) RaiseInvalidImage();
  if (cmyk) {
    // Converts in place: the four bytes of a pixel are read before its ARGB value overwrites them.
    for (size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = CmykToArgb(pixels + i * 4, info.saw_Adobe_marker);
  }
  return image;
}

TBytes EncodeJpeg(const TDecodedImage& image) {
  // JPEG has no transparency: transparent parts are laid over white, as they show on a sheet.
  std::vector<uint32_t> opaque(image.Pixels.size());
  for (size_t i = 0; i < opaque.size(); ++i) {
    const uint32_t p = image.Pixels[i], a = p >> 24;
    // Adding 127 rounds to the nearest value. With a = 0 the result is 255, with a = 255 the
    // channel is unchanged, and channel 100 with a = 128 gives 45312 / 255 = 177.
    auto over = [a](uint32_t channel) { return (channel * a + 255 * (255 - a) + 127) / 255; };
    opaque[i] = over((p >> 16) & 0xFF) << 16 | over((p >> 8) & 0xFF) << 8 | over(p & 0xFF);
  }
  TJpegWriter writer;
  // The file stores densities in 16 bits, so 70000 is written as 65535. The horizontal resolution
  // serves both axes.
  const int32_t dpi = std::clamp(RoundToInt(image.DpiX), 1, 65535);
  if (!WriteJpeg(writer, reinterpret_cast<const uint8_t*>(opaque.data()), image.Width, image.Height, dpi)) {
    RaiseCoreError(VxlErr::InvalidImage);
  }
  // Copied before the writer's destructor frees Output.
  return TBytes(writer.Output, writer.Output + writer.OutputSize);
}

}  // namespace Vexilo
