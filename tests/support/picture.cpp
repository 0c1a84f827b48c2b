// PNG files read back through libpng's simplified interface.
#include "support/picture.h"

#include <png.h>

namespace testing_support {

// Decodes in two steps, the header for the size and then the pixels, and returns an empty vector
// if either fails.
std::vector<uint8_t> pngRgb(const std::filesystem::path& path, uint32_t* width) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    // Needs the format set first: 2 x 2 in RGB takes 12 bytes.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    if (width != nullptr) *width = image.width;
    return rgb;
}

}  // namespace testing_support
