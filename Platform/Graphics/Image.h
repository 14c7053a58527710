#pragma once
// An immutable bitmap image: pixels in 32-bit premultiplied ARGB, native
// little-endian byte order (blue first in memory), with the scale that maps
// its pixels to points. Layer contents and the image caches hold these.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/RGBAColor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zk {

class Image final : public RefCounted {
public:
    // A transparent image of the given pixel size.
    Image(int pixelWidth, int pixelHeight, double scale);
    // An image of the given pixel size filled with one colour.
    Image(int pixelWidth, int pixelHeight, double scale, const RGBAColor& fill);
    ~Image() override;

    // Null when the file cannot be read as an image.
    static Ref<Image> readPNG(const std::string& path, double scale = 1);
    bool writePNG(const std::string& path) const;
    // Decodes image file bytes (any format the platform reads); null when
    // they are not an image, or when the size the file declares exceeds
    // `maximumPixels`, checked before any pixel memory is taken.
    static Ref<Image> decode(const std::vector<uint8_t>& bytes, int64_t maximumPixels);
    // The image as PNG file bytes; empty when it cannot be encoded.
    std::vector<uint8_t> pngData() const;
    // The image as file bytes of a format the platform writes ("PNG",
    // "JPEG", "BMP"); empty when it cannot be encoded so.
    std::vector<uint8_t> encodedData(const char* format) const;
    // A copy drawn into a new image of the given pixel size and scale,
    // smoothly or with the nearest pixel.
    Ref<Image> scaledToPixelSize(int pixelWidth, int pixelHeight, double scale, bool smooth) const;

    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const { return scale_; }
    // The size in points: pixels divided by the scale.
    Size size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }
    // 0xAARRGGBB premultiplied; 0 outside the image.
    uint32_t pixel(int x, int y) const;
    size_t byteSize() const;

    struct Impl;
    Impl& impl() const { return *impl_; }
    explicit Image(std::unique_ptr<Impl> impl, double scale);

private:
    std::unique_ptr<Impl> impl_;
    double scale_;
};

} // namespace zk
