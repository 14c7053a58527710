// The images and files derived from an image reference: thumbnails and
// quick-drawing copies, similarity of pixels, names and package members.

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/XMLIdentifier.h"
#include "StrovaneShapes/Images/ImageReference.h"
#include "StrovaneShapes/Images/TIFFImageData.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace zk {

Ref<Image> ImageReference::chitImage()
{
    if (chitImage_)
        return chitImage_;
    if (!image_)
        return nullptr;
    Size s = image_->size(), thumbnail = chitImageSize();
    if (thumbnail == s)
        return image_; // small enough to be its own thumbnail
    chitImage_ = image_->scaledToPixelSize(int(thumbnail.width), int(thumbnail.height), 1, false);
    return chitImage_;
}

Ref<Image> ImageReference::downscaledImage() const
{
    if (!image_)
        return nullptr;
    Size s = image_->size();
    if (s.width == 0 || s.height == 0)
        return image_;
    // Bitmaps shrink when large in points or denser than a point a pixel.
    if (!(s.width * s.height > 10000 || image_->pixelWidth() > s.width + 1))
        return image_;
    Size reduced = downscaledImageSize();
    return image_->scaledToPixelSize(int(reduced.width), int(reduced.height), 1, true);
}

Size ImageReference::imageRepPixelSize() const
{
    if (!image_)
        return {};
    return {double(image_->pixelWidth()), double(image_->pixelHeight())};
}

const std::string& ImageReference::uniqueIdentifier()
{
    if (uniqueIdentifier_.empty())
        uniqueIdentifier_ = VFXMLCreateID();
    return uniqueIdentifier_;
}

bool ImageReference::isImageSimilarToImage(const Image& a, const Image& b)
{
    if (a.size() != b.size() || a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight())
        return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

bool ImageReference::isSimilarImage(const Ref<Image>& image) const
{
    if (image && image == image_)
        return true;
    if (!image || !image_)
        return false;
    return isImageSimilarToImage(*image_, *image);
}

std::string ImageReference::imageFileNameWithID(int64_t id, const std::optional<std::string>& extension)
{
    std::string name = "image" + std::to_string(id);
    if (extension && !extension->empty())
        name += "." + *extension;
    return name;
}

std::string ImageReference::nonLocalizedPath(std::string_view path)
{
    std::string result;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view component = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        constexpr std::string_view lproj = ".lproj";
        if (component.size() > lproj.size() && component.substr(component.size() - lproj.size()) == lproj &&
            component != "English.lproj")
            result += "English.lproj";
        else
            result += component;
        if (slash == std::string_view::npos)
            break;
        result += '/';
        start = slash + 1;
    }
    return result;
}

Ref<VFFileWrapper> ImageReference::fileWrapper() const
{
    // A linked file travels under its own name; when it cannot be read the
    // bytes last read from it are written, so the image is not lost.
    if (fileReference_) {
        if (std::optional<Data> linked = fileReference_->readContents(nullptr)) {
            std::string name = std::filesystem::path(*fileReference_->fileURL()).filename().string();
            return VFFileWrapper::regularFile(std::move(*linked), name);
        }
    }
    if (!fileContents_)
        return nullptr;
    return VFFileWrapper::regularFile(*fileContents_, filename());
}

void ImageReference::writeToFileWrapper(VFFileWrapper& directory, bool withCache) const
{
    if (Ref<VFFileWrapper> member = fileWrapper())
        directory.addFileWrapper(member);
    if (withCache && cachedImage_) {
        Data tiff = tiffRepresentation(*cachedImage_, TIFFCompression::LZW);
        if (!tiff.empty())
            directory.addRegularFile(std::move(tiff), "cached" + std::to_string(uniqueID_) + ".tiff");
    }
}

namespace {

std::string pathExtension(std::string_view name)
{
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) || dot + 1 == name.size())
        return {};
    return std::string(name.substr(dot + 1));
}

std::optional<Data> readBoundedFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return std::nullopt;
    std::streamoff size = file.tellg();
    if (size < 0 || uint64_t(size) > imageReferenceMaximumFileBytes)
        return std::nullopt;
    Data bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return std::nullopt;
    return bytes;
}

} // namespace

void ImageReference::setFromFileWrapper(const VFFileWrapper* wrapper, const std::optional<std::string>& path)
{
    std::string extension = path ? pathExtension(*path) : wrapper ? pathExtension(wrapper->filename()) : std::string();
    std::optional<Data> bytes;
    if (wrapper && wrapper->isRegularFile())
        bytes = wrapper->regularFileContents();
    else if (wrapper)
        logWarning("Unexpected image attachment. " + wrapper->filename() + " has file attributes {directory}");
    if (!bytes) {
        if (!path) {
            logWarning("Unable to load this image.");
            return;
        }
        bytes = readBoundedFile(*path);
        if (!bytes) {
            logWarning("Unable to load this image.");
            return;
        }
    }
    setOriginalData(std::move(bytes), extension.empty() ? std::nullopt : std::optional(extension), nullptr);
}

Ref<ImageReference> ImageReference::embeddedImageReference() const
{
    auto copy = make<ImageReference>();
    copy->loadPropertyListRepresentation(propertyListRepresentationWithoutAliases());
    return copy;
}

} // namespace zk
