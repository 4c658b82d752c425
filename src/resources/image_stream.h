// Passing over one image stream (a PNG or DDS image stored in an image file)
// without decoding it, leaving the file where the texture stream loader
// would: after a PNG's end chunk, after a DXT5 DDS's last level, or after
// the 128 bytes of magic and header of any other data. Used for texture
// images read while no device is open, where decoding would only be thrown
// away and a DDS would otherwise leave the position inside its blocks.
#pragma once

#include <cstdio>

// True when a whole PNG or DXT5 DDS image was passed over.
bool PassOverImageStream(std::FILE* file);
