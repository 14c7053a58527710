#include "Platform/Graphics/Image.h"

#include "Platform/Graphics/QtBridge.h"

#include <QBuffer>
#include <QImageReader>

namespace zk {

Image::Image(int pixelWidth, int pixelHeight, double scale) : Image(pixelWidth, pixelHeight, scale, RGBAColor::clear()) {}

Image::Image(int pixelWidth, int pixelHeight, double scale, const RGBAColor& fill)
    : impl_(std::make_unique<Impl>()), scale_(scale > 0 ? scale : 1)
{
    impl_->image = QImage(std::max(pixelWidth, 1), std::max(pixelHeight, 1), QImage::Format_ARGB32_Premultiplied);
    impl_->image.fill(toQt(fill));
}

Image::Image(std::unique_ptr<Impl> impl, double scale) : impl_(std::move(impl)), scale_(scale > 0 ? scale : 1) {}

Image::~Image() = default;

Ref<Image> Image::readPNG(const std::string& path, double scale)
{
    QImage image;
    if (!image.load(QString::fromStdString(path)))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return make<Image>(std::move(impl), scale);
}

bool Image::writePNG(const std::string& path) const
{
    QImage copy = impl_->image;
    // Readers learn the scale from the resolution: 72 dots per inch a point.
    int dotsPerMeter = static_cast<int>(std::lround(72 * scale_ / 0.0254));
    copy.setDotsPerMeterX(dotsPerMeter);
    copy.setDotsPerMeterY(dotsPerMeter);
    return copy.save(QString::fromStdString(path), "PNG");
}

Ref<Image> Image::decode(const std::vector<uint8_t>& bytes, int64_t maximumPixels)
{
    if (bytes.empty())
        return nullptr;
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize declared = reader.size();
    if (!declared.isValid() || int64_t(declared.width()) * int64_t(declared.height()) > maximumPixels)
        return nullptr;
    reader.setAllocationLimit(int(std::min<int64_t>(maximumPixels * 4 / (1024 * 1024) + 1, 1 << 30)));
    QImage image;
    if (!reader.read(&image))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return make<Image>(std::move(impl), 1);
}

std::vector<uint8_t> Image::pngData() const
{
    return encodedData("PNG");
}

std::vector<uint8_t> Image::encodedData(const char* format) const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!impl_->image.save(&buffer, format))
        return {};
    return std::vector<uint8_t>(data.begin(), data.end());
}

Ref<Image> Image::scaledToPixelSize(int pixelWidth, int pixelHeight, double scale, bool smooth) const
{
    if (pixelWidth <= 0 || pixelHeight <= 0 || !(scale > 0))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->image = impl_->image
                      .scaled(pixelWidth, pixelHeight, Qt::IgnoreAspectRatio,
                              smooth ? Qt::SmoothTransformation : Qt::FastTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return make<Image>(std::move(impl), scale);
}

int Image::pixelWidth() const { return impl_->image.width(); }
int Image::pixelHeight() const { return impl_->image.height(); }

uint32_t Image::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= impl_->image.width() || y >= impl_->image.height())
        return 0;
    return reinterpret_cast<const uint32_t*>(impl_->image.constScanLine(y))[x];
}

size_t Image::byteSize() const { return static_cast<size_t>(impl_->image.sizeInBytes()); }

} // namespace zk
