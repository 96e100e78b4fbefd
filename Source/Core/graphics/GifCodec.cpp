// GIF through giflib, read record by record so that only the first frame is decoded and its size
// is checked before its rows are read. The picture is the logical screen; pixels the first frame
// does not cover stay transparent.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "Core/errors/CoreErrors.h"
#include "Core/graphics/ImageCodecs.h"

namespace Vexilo {

namespace {

// One LZW code of at least 2 bits stands for at most 4096 pixels.
constexpr int64_t kMaxPixelsPerDataByte = 4 * 4096;

// The input and how far giflib has read it. DecodeGif also takes from Position how many bytes are
// left for a frame.
struct TByteSource {
  std::span<const uint8_t> Bytes;
  size_t Position = 0;
};

// Read callback for giflib. With 10 bytes left and 16 asked for, it copies 10 and returns 10; the
// short count is how giflib learns that the data has ended.
int ReadFromSource(GifFileType* gif, GifByteType* buffer, int count) {
  auto* source = static_cast<TByteSource*>(gif->UserData);
  const size_t n = std::min(size_t(std::max(count, 0)), source->Bytes.size() - source->Position);
  std::memcpy(buffer, source->Bytes.data() + source->Position, n);
  source->Position += n;
  return int(n);
}

int WriteToBytes(GifFileType* gif, const GifByteType* buffer, int count) {
  auto* out = static_cast<TBytes*>(gif->UserData);
  out->insert(out->end(), buffer, buffer + count);
  return count;
}

// Closes the file on every way out of DecodeGif, including errors raised in the helpers. The close
// error is dropped, as a destructor has nobody to report it to.
struct TGifReaderGuard {
  GifFileType* Gif;
  ~TGifReaderGuard() {
    int error = 0;
    if (Gif) DGifCloseFile(Gif, &error);
  }
};

// Covers the early exits of EncodeGif, which sets Gif to null once it has closed the file itself,
// so that it is not closed twice.
struct TGifWriterGuard {
  GifFileType* Gif;
  ~TGifWriterGuard() {
    int error = 0;
    if (Gif) EGifCloseFile(Gif, &error);
  }
};

// giflib copies the map into the file's own structure, so this one stays ours to free;
// GifFreeMapObject accepts null.
struct TColorMapGuard {
  ColorMapObject* Map;
  ~TColorMapGuard() { GifFreeMapObject(Map); }
};

// The transparent index of a graphic control extension, or -1; the extension's blocks are skipped.
int32_t ReadExtension(GifFileType* gif) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) RaiseInvalidImage();
  int32_t transparent = -1;
  // block[0] is the block's length and bit 0 of block[1] says whether the index in block[4]
  // applies: 4, 1, 10, 0, 7 gives 7, while 4, 0, 10, 0, 7 gives -1.
  if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
  // The remaining blocks must be read to the end, or the next record type would be taken from the
  // middle of the extension.
  while (block) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) RaiseInvalidImage();
  }
  return transparent;
}

// Rows of an interlaced frame come in four passes.
int32_t InterlacedRow(int32_t line, int32_t height) {
  static constexpr int32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int32_t rows = (height - kStart[pass] + kStep[pass] - 1) / kStep[pass];
    if (line < rows) return kStart[pass] + line * kStep[pass];
    line -= std::max(rows, 0);
  }
  return height - 1;
}

// Paints the frame onto the picture. Pixels outside the picture are dropped and transparent ones
// leave what is there.
void ReadFrame(GifFileType* gif, int32_t transparent, int64_t dataBytes, TDecodedImage& image) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) RaiseInvalidImage();
  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colors || frame.Width < 1 || frame.Height < 1) RaiseInvalidImage();
  CheckImageSize(frame.Width, frame.Height, kPixelFormat8bppIndexed);
  // Refuses a frame the remaining data cannot fill, before any row is decoded: 100 bytes give at
  // most 1,638,400 pixels, so a 2000 x 2000 frame is rejected.
  if (int64_t(frame.Width) * frame.Height > dataBytes * kMaxPixelsPerDataByte) RaiseInvalidImage();
  if (image.Pixels.empty()) {  // no logical screen: the frame's own extent
    image.Width = frame.Left + frame.Width;
    image.Height = frame.Top + frame.Height;
    CheckImageSize(image.Width, image.Height, kPixelFormat8bppIndexed);
    image.Pixels.assign(size_t(image.Width) * size_t(image.Height), 0);
  }
  std::vector<GifPixelType> line(size_t(frame.Width));
  for (int32_t y = 0; y < frame.Height; ++y) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) RaiseInvalidImage();
    // giflib delivers rows in file order, so those of an interlaced frame are put in place here.
    const int64_t row = int64_t(frame.Top) + (frame.Interlace ? InterlacedRow(y, frame.Height) : y);
    // Goes on rather than stopping: in an interlaced frame a later line may lie higher up, inside
    // the picture.
    if (row >= image.Height) continue;
    for (int32_t x = 0; x < frame.Width; ++x) {
      const int64_t column = int64_t(frame.Left) + x;
      const int32_t index = line[size_t(x)];
      // Without transparency the value is -1, which no index equals.
      if (column >= image.Width || index == transparent) continue;
      // An index beyond the colour table gives opaque black instead of a read past the table.
      const GifColorType c = index < colors->ColorCount ? colors->Colors[index] : GifColorType{0, 0, 0};
      image.Pixels[size_t(row) * size_t(image.Width) + size_t(column)] =
          0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
    }
  }
}

}  // namespace

// Walks the records up to the first frame, taking the transparent index from the extensions on the
// way, and returns without reading later frames.
TDecodedImage DecodeGif(std::span<const uint8_t> bytes) {
  TByteSource source{bytes};
  int error = 0;
  TGifReaderGuard guard{DGifOpen(&source, ReadFromSource, &error)};
  GifFileType* gif = guard.Gif;
  if (!gif) RaiseInvalidImage();

  TDecodedImage image;
  image.Format = TXlsImgType::Gif;
  image.Indexed8 = true;
  if (gif->SWidth > 0 && gif->SHeight > 0) {
    CheckImageSize(gif->SWidth, gif->SHeight, kPixelFormat8bppIndexed);
    image.Width = gif->SWidth;
    image.Height = gif->SHeight;
    image.Pixels.assign(size_t(image.Width) * size_t(image.Height), 0);
  }
  int32_t transparent = -1;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) RaiseInvalidImage();
    if (record == EXTENSION_RECORD_TYPE) {
      transparent = ReadExtension(gif);
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      ReadFrame(gif, transparent, int64_t(bytes.size() - source.Position), image);
      return image;
    } else {
      RaiseInvalidImage();  // the end, or a record no GIF has, before any frame
    }
  }
}

// Writes one frame covering the whole picture, with a single global palette.
TBytes EncodeGif(const TDecodedImage& image) {
  // An exact palette when the picture has at most 255 colours; otherwise a 6 x 7 x 6 colour cube.
  // Index 255 is transparent: pixels less than half opaque.
  constexpr int kTransparent = 255;
  std::vector<GifColorType> palette;
  std::unordered_map<uint32_t, uint8_t> exact;
  const bool anyTransparent =
      std::any_of(image.Pixels.begin(), image.Pixels.end(), [](uint32_t p) { return p >> 24 < 128; });
  bool cube = false;
  for (uint32_t p : image.Pixels) {
    if (p >> 24 < 128) continue;
    // The size before insertion becomes the colour's index, so it matches the position the colour
    // gets in palette. A colour already known is skipped.
    if (!exact.emplace(p & 0xFFFFFF, uint8_t(exact.size())).second) continue;
    // The 256th colour would need index 255, which is kept for transparency, so the exact palette
    // is given up.
    if (exact.size() > 255) {
      cube = true;
      break;
    }
    palette.push_back(GifColorType{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  }
  if (cube) {
    palette.clear();
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 7; ++g)
        for (int b = 0; b < 6; ++b) palette.push_back(GifColorType{uint8_t(r * 51), uint8_t(g * 255 / 6), uint8_t(b * 51)});
  }
  // giflib accepts colour maps only with a power of two entries; filling up to 256 also gives
  // index 255 an entry.
  palette.resize(256, GifColorType{0, 0, 0});
  auto indexOf = [&](uint32_t p) -> GifPixelType {
    if (p >> 24 < 128) return kTransparent;
    if (!cube) return exact.at(p & 0xFFFFFF);
    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // Rounds each channel to its nearest level; 42 is 7 x 6. For 0x80C020 the levels are 3, 5 and
    // 1, giving 126 + 30 + 1 = 157, the palette entry (153, 212, 51).
    return GifPixelType((r * 5 + 127) / 255 * 42 + (g * 6 + 127) / 255 * 6 + (b * 5 + 127) / 255);
  };

  // Declared before the guard, so it still exists if the guard closes the file and giflib writes
  // to it.
  TBytes out;
  int error = 0;
  TGifWriterGuard guard{EGifOpen(&out, WriteToBytes, &error)};
  GifFileType* gif = guard.Gif;
  TColorMapGuard map{GifMakeMapObject(256, palette.data())};
  if (!gif || !map.Map) RaiseCoreError(VxlErr::InvalidImage);
  // Selects GIF89a, the version that has the transparency extension; it must be set before the
  // screen descriptor, which writes the header.
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, image.Width, image.Height, 8, 0, map.Map) != GIF_ERROR;
  if (ok && anyTransparent) {
    // Flag for transparency, a delay of zero in two bytes, then the index. It applies to the image
    // that follows, so it goes out before the image descriptor.
    const GifByteType control[4] = {1, 0, 0, kTransparent};
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
  }
  ok = ok && EGifPutImageDesc(gif, 0, 0, image.Width, image.Height, false, nullptr) != GIF_ERROR;
  std::vector<GifPixelType> line(size_t(image.Width));
  for (int32_t y = 0; ok && y < image.Height; ++y) {
    for (int32_t x = 0; x < image.Width; ++x) line[size_t(x)] = indexOf(image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)]);
    ok = EGifPutLine(gif, line.data(), image.Width) != GIF_ERROR;
  }
  // Closing writes the trailer, so out is complete only after this and a failure here counts as a
  // failed encoding.
  const bool closed = EGifCloseFile(gif, &error) != GIF_ERROR;
  guard.Gif = nullptr;  // closed and freed, also when it failed
  if (!ok || !closed) RaiseCoreError(VxlErr::InvalidImage);
  return out;
}

}  // namespace Vexilo
