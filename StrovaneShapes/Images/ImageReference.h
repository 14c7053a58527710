#pragma once
// One image of a diagram document: the bytes as stored with the extension
// naming their format, the decoded image, the document's ID for it and the
// link-back data of an image embedded from another application. Graphics
// name a reference by its ID; the document decides whether it is written
// inline or as a package member ("image<ID>.<extension>").
//
// Decoding refuses images whose declared size exceeds
// imageReferenceMaximumPixels, so a small file cannot make the reader take
// gigabytes. Legacy archives ("Image", "Data") are not decoded: they are
// treated as absent. A linked file's description ("FileReference") is kept
// and written back as it was read.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Image.h"

#include <optional>
#include <string>

namespace zk {

inline constexpr const char* ImageReferenceIDKey = "ID";
inline constexpr const char* RawImageDataKey = "RawData";
inline constexpr const char* ExtensionKey = "Extension";
inline constexpr const char* DTImageReferenceChangedNotification = "DTImageReferenceChanged";
// 100 megapixels: 400 MB of decoded pixels at most.
inline constexpr int64_t imageReferenceMaximumPixels = 100'000'000;

class ImageReference final : public Object {
public:
    // Bytes, extension and image together; bytes without an image are
    // decoded, an image without bytes gets PNG bytes.
    void setOriginalData(std::optional<Data> bytes, std::optional<std::string> extension, Ref<Image> image);
    void setImage(Ref<Image> image);
    void resetOriginalSize();

    const Ref<Image>& image() const { return image_; }
    bool isImageValid() const { return image_ != nullptr; }
    const std::optional<Data>& originalData() const { return fileContents_; }
    const std::optional<std::string>& originalExtension() const { return originalExtension_; }
    Size originalSize() const { return originalSize_; }
    int64_t uniqueID() const { return uniqueID_; }
    void setUniqueID(int64_t id) { uniqueID_ = id; }
    bool isAlias() const { return fileReference_.has_value(); }
    const std::optional<Value>& linkBackProperties() const { return linkBackProperties_; }
    void setLinkBackProperties(std::optional<Value> properties) { linkBackProperties_ = std::move(properties); }
    bool avoidSubimages() const { return avoidSubimages_; }
    void setAvoidSubimages(bool flag) { avoidSubimages_ = flag; }
    // The package member name: "image<ID>.<extension>".
    std::string filename() const;

    ValueDictionary propertyListRepresentation() const;
    // The raw-data form: the bytes also for a linked image.
    ValueDictionary propertyListRepresentationWithoutAliases() const;
    void loadPropertyListRepresentation(const ValueDictionary& plist);

    // The thumbnail's size: the image's own size up to 256 points a side,
    // else 128 points on the longer side.
    Size chitImageSize() const;
    // The size of the quick-drawing copy: halved until at most 10000 square points.
    Size downscaledImageSize() const;

    bool isSimilarToReference(const ImageReference& other) const;
    // Newest first: descending IDs.
    static bool saveOrdering(const Ref<ImageReference>& a, const Ref<ImageReference>& b) { return a->uniqueID_ > b->uniqueID_; }

    // The scale a file name states ("photo@2x.png" 2, "photo@x" 1, none 0).
    static double retinaScaleFromImagePath(std::string_view path);
    bool isVisioEMF() const { return originalExtension_ && *originalExtension_ == "emf"; }
    bool isVisioWMF() const { return originalExtension_ && *originalExtension_ == "wmf"; }
    bool isVisioFriendlyBMP() const;

    // Posts DTImageReferenceChanged with the reference as object.
    void didChange();

private:
    ValueDictionary propertyList(bool withoutAliases) const;

    std::optional<Value> fileReference_;
    std::optional<Data> fileContents_;
    std::optional<std::string> originalExtension_;
    bool avoidSubimages_ = false;
    std::optional<Value> linkBackProperties_;
    Ref<Image> image_;
    int64_t uniqueID_ = 0;
    Size originalSize_;
};

} // namespace zk
