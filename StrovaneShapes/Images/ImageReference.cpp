#include "StrovaneShapes/Images/ImageReference.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "StrovaneShapes/Images/TIFFImageData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zk {

namespace {

// The bitmap file types that bytes made from an image take, by extension.
enum class BitmapFileType { TIFF, BMP, GIF, JPEG, PNG, JPEG2000 };

BitmapFileType fileTypeForExtension(const std::optional<std::string>& extension)
{
    std::string lower = extension.value_or("");
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "jpg" || lower == "jpeg")
        return BitmapFileType::JPEG;
    if (lower == "gif")
        return BitmapFileType::GIF;
    if (lower == "bmp")
        return BitmapFileType::BMP;
    if (lower == "jp2")
        return BitmapFileType::JPEG2000;
    if (lower == "png")
        return BitmapFileType::PNG;
    return BitmapFileType::TIFF;
}

// TIFF bytes of the image, recompressed losslessly when that saves enough.
Data compressedTIFFOf(const Image& image)
{
    Data tiff = tiffRepresentation(image, TIFFCompression::None);
    if (std::optional<Data> smaller = safelyCompressedTIFF(tiff, std::string("tiff")))
        return std::move(*smaller);
    return tiff;
}

} // namespace

Ref<Image> ImageReference::decodeImageData(const Data& bytes)
{
    if (Ref<Image> image = Image::decode(bytes, imageReferenceMaximumPixels))
        return image;
    return imageFromTIFF(bytes, imageReferenceMaximumPixels);
}

void ImageReference::setOriginalData(std::optional<Data> bytes, std::optional<std::string> extension, Ref<Image> image)
{
    if (image != image_)
        setImage(image);
    if (!bytes && image_) {
        // Bytes made from the decoded image in the format the extension
        // names. GIF and JPEG 2000 have no encoder here: like any other
        // extension they give TIFF, which keeps every pixel.
        BitmapFileType type = fileTypeForExtension(extension);
        Data encoded;
        if (type == BitmapFileType::PNG)
            encoded = image_->pngData();
        else if (type == BitmapFileType::JPEG || type == BitmapFileType::BMP)
            encoded = image_->encodedData(type == BitmapFileType::JPEG ? "JPEG" : "BMP");
        if (encoded.empty()) {
            encoded = compressedTIFFOf(*image_);
            extension = "tiff";
        }
        if (!encoded.empty())
            bytes = std::move(encoded);
    }
    fileContents_ = std::move(bytes);
    originalExtension_ = std::move(extension);
    if (fileContents_ && !image_)
        setImage(decodeImageData(*fileContents_));
}

void ImageReference::setImage(Ref<Image> image)
{
    // The thumbnail and the cached rendering belong to the old image.
    chitImage_ = nullptr;
    cachedImage_ = nullptr;
    image_ = std::move(image);
    originalSize_ = image_ ? image_->size() : Size{};
}

void ImageReference::resetOriginalSize()
{
    originalSize_ = image_ ? image_->size() : Size{};
}

std::string ImageReference::filename() const
{
    return "image" + std::to_string(uniqueID_) + "." + originalExtension_.value_or("");
}

ValueDictionary ImageReference::propertyList(bool withoutAliases) const
{
    ValueDictionary d;
    d[ImageReferenceIDKey] = Value(int64_t(uniqueID_));
    if (linkBackProperties_)
        d["LinkBack"] = *linkBackProperties_;
    if (isAlias() && !withoutAliases) {
        if (std::optional<Value> file = fileReference_->propertyListRepresentation())
            d["FileReference"] = std::move(*file);
        return d;
    }
    if (fileContents_) {
        d[RawImageDataKey] = *fileContents_;
        if (originalExtension_)
            d[ExtensionKey] = *originalExtension_;
    }
    return d;
}

ValueDictionary ImageReference::propertyListRepresentation() const
{
    return propertyList(false);
}

ValueDictionary ImageReference::propertyListRepresentationWithoutAliases() const
{
    return propertyList(true);
}

ValueDictionary ImageReference::propertyListRepresentationWithCachedImage() const
{
    // "TIFFData" carries a rendering of vector images; the images decoded
    // here are bitmaps, which need none, so the plain form is complete.
    return propertyList(false);
}

void ImageReference::loadPropertyListRepresentation(const ValueDictionary& plist)
{
    loadPropertyListRepresentation(plist, std::nullopt, 16);
}

void ImageReference::loadPropertyListRepresentation(const ValueDictionary& plist,
                                                    const std::optional<std::string>& portfolioDirectory,
                                                    int64_t loadingVersion)
{
    auto find = [&](const char* key) -> const Value* {
        auto it = plist.find(key);
        return it == plist.end() ? nullptr : &it->second;
    };
    const Value* id = find(ImageReferenceIDKey);
    uniqueID_ = id ? id->integerValue() : 0;
    if (const Value* file = find("FileReference")) {
        fileReference_ = DTFileReference::withPropertyList(*file);
        if (fileReference_) {
            if (loadingVersion <= 5)
                fileReference_->moveRelativePathUpOneFolder();
            fileReference_->setPortfolioDirectory(portfolioDirectory);
            bool loaded = loadURL();
            fileReference_->setFileReferenceFailedToLoad(!loaded);
            if (loaded)
                return;
        }
    }
    const Value* linkBack = find("LinkBack");
    linkBackProperties_ = linkBack && linkBack->isDictionary() ? std::optional<Value>(*linkBack) : std::nullopt;
    // "Image" and "Data" hold archives of another platform's objects; they
    // are never decoded, so only the raw bytes count.
    const Value* raw = find(RawImageDataKey);
    const Value* extension = find(ExtensionKey);
    std::optional<Data> bytes = raw && raw->isData() ? std::optional<Data>(raw->dataValue()) : std::nullopt;
    std::optional<std::string> ext =
        extension && extension->isString() ? std::optional<std::string>(extension->stringValue()) : std::nullopt;
    Ref<Image> decoded = bytes ? decodeImageData(*bytes) : nullptr;
    if (bytes || ext)
        setOriginalData(std::move(bytes), std::move(ext), decoded);
    // The cached rendering goes after the image, which would drop it.
    if (const Value* tiff = find("TIFFData"); tiff && tiff->isData())
        cachedImage_ = decodeImageData(tiff->dataValue());
}

Size ImageReference::chitImageSize() const
{
    if (!image_)
        return {};
    Size s = image_->size();
    if (s.width == 0 || s.height == 0 || (s.width <= 256 && s.height <= 256))
        return s;
    if (s.width > s.height)
        return {128, std::ceil(s.height * 128 / s.width)};
    return {std::ceil(s.width * 128 / s.height), 128};
}

Size ImageReference::downscaledImageSize() const
{
    if (!image_)
        return {};
    Size s = image_->size();
    if (s.width == 0 || s.height == 0)
        return s;
    while (s.width * s.height > 10000) {
        s.width = std::ceil(s.width / 2);
        s.height = std::ceil(s.height / 2);
    }
    return s;
}

bool ImageReference::isSimilarToReference(const ImageReference& other) const
{
    if (isAlias())
        return other.isAlias() && other.fileReference_->fileURL() && other.fileReference_->fileURL() == fileReference_->fileURL();
    if (other.isAlias() || !image_ || !other.image_)
        return false;
    return isSimilarImage(other.image_);
}

double ImageReference::retinaScaleFromImagePath(std::string_view path)
{
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    if (name.empty() || name.back() != 'x')
        return 0;
    size_t at = name.rfind('@');
    if (at == std::string_view::npos || at + 1 >= name.size())
        return 0;
    std::string scale(name.substr(at + 1, name.size() - at - 2));
    if (scale.empty())
        return 1.0;
    char* end = nullptr;
    double value = std::strtod(scale.c_str(), &end);
    return end == scale.c_str() + scale.size() ? value : 0;
}

bool ImageReference::isVisioFriendlyBMP() const
{
    if (!originalExtension_ || *originalExtension_ != "bmp" || !fileContents_)
        return false;
    const Data& d = *fileContents_;
    if (d.size() < 38 || d[0] != 'B' || d[1] != 'M')
        return false;
    auto u32 = [&](size_t at) { return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24; };
    uint64_t fileSize = u32(2), offset = u32(10), imageSize = u32(34);
    return fileSize == d.size() && offset + imageSize == fileSize && imageSize % 4 == 0;
}

void ImageReference::didChange()
{
    uniqueIdentifier_.clear();
    NotificationCenter::defaultCenter().post(DTImageReferenceChangedNotification, this);
}

} // namespace zk
