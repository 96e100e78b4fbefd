#pragma once
// The compressed form in which binary workbooks keep metafile pictures: a header of sizes and
// bounds, then the metafile compressed with zlib. The older reading API hands out EMF and WMF
// pictures in this form.

#include <cstdint>

#include "XlsAdapter/legacy/VxlMessages.h"

namespace Vexilo {

class TStream;

namespace UVxlMessages {

// Writes the header and the compressed metafile at the stream's position and leaves the position at
// the end of the stream. `picType` is xli_Emf or xli_Wmf. A failing compressor raises "Wmf file is
// invalid".
void WriteCompressedMetafile(const ByteArray& data, TXlsImgTypes picType, TStream& stream);
// The zlib stream of the data, or of a WMF after its 22-byte placeable header when `wholeData` is
// false and the header is there.
void DeflateMetafile(const ByteArray& data, TStream& stream, bool wholeData);

}  // namespace UVxlMessages
}  // namespace Vexilo
