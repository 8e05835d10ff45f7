// The three mask images built into the Linux executable under their
// resource names, the counterpart of the Windows RCDATA resources.
#pragma once

#include "textures/resource_lookup.h"

namespace vorlash {

// A ResourceLookup: answers the bytes of "JPEG_DISCS_MASK",
// "JPEG_CLOUDS_MASK" or "LOGO_MASK"; false for any other name or none.
bool FindEmbeddedResource(const char* name, ResourceBytes* out);

}  // namespace vorlash
