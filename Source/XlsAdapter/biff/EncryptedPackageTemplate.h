#pragma once
// The compound file an encrypted package is written into, made in code: the data-space storage that
// maps "EncryptedPackage" to the strong encryption transform (its four small streams), and the two
// streams "EncryptionInfo" and "EncryptedPackage", empty, for the writer to fill.

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

TBytes BuildEncryptedPackageTemplate();

}  // namespace Vexilo
