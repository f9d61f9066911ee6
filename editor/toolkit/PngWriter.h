// Writes a surface as a PNG file, for looking at what a test painted. Not used by the
// plug-in: it stays out of the binary unless something calls it.
#pragma once

#include <string>

#include "Bitmap.h"

namespace tk {

bool WritePng(const TBitmap32& bitmap, const std::string& path);

}  // namespace tk
