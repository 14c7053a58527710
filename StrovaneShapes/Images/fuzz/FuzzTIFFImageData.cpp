// Reads arbitrary bytes as a diagram image file: decoded as TIFF with a
// small pixel bound, and recompressed as TIFF; nothing may crash, a decoded
// image stays within the bound, and a recompressed result decodes to the
// same pixels as its source.

#include "StrovaneShapes/Images/TIFFImageData.h"

#include <cstdlib>

using namespace zk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    constexpr int64_t maximumPixels = 1 << 20;
    Data data(bytes, bytes + size);
    Ref<Image> image = imageFromTIFF(data, maximumPixels);
    if (image && int64_t(image->pixelWidth()) * image->pixelHeight() > maximumPixels)
        std::abort();
    std::optional<Data> smaller = safelyCompressedTIFF(data, std::nullopt, maximumPixels);
    if (smaller && (smaller->size() >= size || !isTIFFData(*smaller)))
        std::abort();
    if (smaller && image) {
        Ref<Image> again = imageFromTIFF(*smaller, maximumPixels);
        if (!again || again->pixelWidth() != image->pixelWidth() || again->pixelHeight() != image->pixelHeight())
            std::abort();
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                if (again->pixel(x, y) != image->pixel(x, y))
                    std::abort();
    }
    return 0;
}
