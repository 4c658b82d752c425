// JPEG files for test fixtures, written by SDL2_image's own encoder (the
// other picture writers need no library beyond zlib and libpng). Free of
// GoogleTest.
#pragma once

#include "support/plain_image_writer.h"

#include <string>

namespace testing_support {

// A JPEG file of the picture at the best quality (alpha dropped); empty when
// it cannot be written.
std::string EncodeJpeg(const TestPicture& picture);

}  // namespace testing_support
