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
// treated as absent. An image linked to an outside file (an alias) keeps
// the bytes last read from it and reads it again when it changes.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Image.h"
#include "StrovaneShapes/Images/DTFileReference.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

inline constexpr const char* ImageReferenceIDKey = "ID";
inline constexpr const char* RawImageDataKey = "RawData";
inline constexpr const char* ExtensionKey = "Extension";
inline constexpr const char* DTImageReferenceChangedNotification = "DTImageReferenceChanged";
// 100 megapixels: 400 MB of decoded pixels at most.
inline constexpr int64_t imageReferenceMaximumPixels = 100'000'000;
// Image files read from a path: 256 MB at most.
inline constexpr uint64_t imageReferenceMaximumFileBytes = uint64_t(256) << 20;

class ImageReference final : public Object {
public:
    // Bytes, extension and image together; bytes without an image are
    // decoded, an image without bytes gets bytes in the format its
    // extension names (JPEG for "jpg" and "jpeg", BMP for "bmp", PNG for
    // "png"), otherwise TIFF with the extension "tiff", recompressed
    // losslessly when that saves at least a sixteenth.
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
    const std::optional<DTFileReference>& fileReference() const { return fileReference_; }
    const std::optional<DTFileReference>& aliasFileReference() const { return fileReference_; }
    // The modification date of the linked file when it was last read.
    std::optional<SystemDate> lastModifiedDate() const;
    // Links the image to the file at an absolute path, noting that file's
    // modification date; none removes the link. The bytes stay as they are.
    void setAliasPath(const std::optional<std::string>& path);
    // Links the image to the file a file reference's property list names.
    void setFileReference(const Value& plist);
    // For an alias whose file changed since it was last read (a later
    // modification date, or another file now at its path): reads it again
    // and answers whether it did. A file that is gone or unreadable leaves
    // the image as it was, marks the link as failed and logs why.
    bool checkForExternalFileUpdates();
    const std::optional<Value>& linkBackProperties() const { return linkBackProperties_; }
    void setLinkBackProperties(std::optional<Value> properties) { linkBackProperties_ = std::move(properties); }
    bool avoidSubimages() const { return avoidSubimages_; }
    void setAvoidSubimages(bool flag) { avoidSubimages_ = flag; }
    // The package member name: "image<ID>.<extension>".
    std::string filename() const;

    ValueDictionary propertyListRepresentation() const;
    // The raw-data form: the bytes also for a linked image.
    ValueDictionary propertyListRepresentationWithoutAliases() const;
    // The form palettes store: the plain form with the cached rendering.
    ValueDictionary propertyListRepresentationWithCachedImage() const;
    void loadPropertyListRepresentation(const ValueDictionary& plist);
    // The same for a document in `portfolioDirectory` (none when unsaved)
    // of the format version `loadingVersion`: a linked file that loads
    // gives the image, else the inline bytes do and the link is marked
    // as failed.
    void loadPropertyListRepresentation(const ValueDictionary& plist, const std::optional<std::string>& portfolioDirectory,
                                        int64_t loadingVersion);

    // The thumbnail's size: the image's own size up to 256 points a side,
    // else 128 points on the longer side.
    Size chitImageSize() const;
    // The size of the quick-drawing copy: halved until at most 10000 square points.
    Size downscaledImageSize() const;
    // The thumbnail: the image itself when small, else a copy of
    // chitImageSize() made once per image.
    Ref<Image> chitImage();
    // The quick-drawing copy, made on each request (the image itself when it
    // is small enough).
    Ref<Image> downscaledImage() const;
    // A rendering kept for drawing; the image when there is none.
    Ref<Image> cachedImage() const { return cachedImage_ ? cachedImage_ : image_; }
    void setCachedImage(Ref<Image> image) { cachedImage_ = std::move(image); }
    // The image's pixels wide and high.
    Size imageRepPixelSize() const;
    // A size kept for an owner; not written.
    Size storedSize() const { return storedSize_; }
    void setStoredSize(Size size) { storedSize_ = size; }
    // A globally unique text, made on first request and forgotten when the
    // image changes.
    const std::string& uniqueIdentifier();

    // "image<ID>" with the extension appended as a path extension.
    static std::string imageFileNameWithID(int64_t id, const std::optional<std::string>& extension);
    std::string imageFileName() const { return imageFileNameWithID(uniqueID_, originalExtension_); }
    // The path with every localisation folder other than "English.lproj"
    // named "English.lproj".
    static std::string nonLocalizedPath(std::string_view path);

    // The package member of the image: the bytes as "image<ID>.<extension>"
    // (none without bytes), for an alias the linked file under its own name
    // while it can be read; with `withCache` also the cached rendering as
    // "cached<ID>.tiff".
    Ref<VFFileWrapper> fileWrapper() const;
    void writeToFileWrapper(VFFileWrapper& directory, bool withCache) const;
    // Fills the reference from a package member, or from the file at the
    // path when the member is missing or not a regular file. Files larger
    // than imageReferenceMaximumFileBytes are not read.
    void setFromFileWrapper(const VFFileWrapper* wrapper, const std::optional<std::string>& path);
    // A new reference read from this one's raw-data form.
    Ref<ImageReference> embeddedImageReference() const;

    bool isSimilarToReference(const ImageReference& other) const;
    // Whether the image is this reference's image or has equal pixels.
    bool isSimilarImage(const Ref<Image>& image) const;
    static bool isImageSimilarToImage(const Image& a, const Image& b);
    // Newest first: descending IDs.
    static bool saveOrdering(const Ref<ImageReference>& a, const Ref<ImageReference>& b) { return a->uniqueID_ > b->uniqueID_; }

    // The scale a file name states ("photo@2x.png" 2, "photo@x" 1, none 0).
    static double retinaScaleFromImagePath(std::string_view path);
    bool isVisioEMF() const { return originalExtension_ && *originalExtension_ == "emf"; }
    bool isVisioWMF() const { return originalExtension_ && *originalExtension_ == "wmf"; }
    bool isVisioFriendlyBMP() const;

    // Forgets the unique identifier and posts DTImageReferenceChanged with
    // the reference as object.
    void didChange();

private:
    ValueDictionary propertyList(bool withoutAliases) const;
    // Any format the platform reads, or TIFF; null for oversized images.
    static Ref<Image> decodeImageData(const Data& bytes);
    // Reads the linked file; answers whether it held an image.
    bool loadURL();

    std::optional<DTFileReference> fileReference_;
    std::optional<DTFileIdentity> lastReadFile_;
    std::optional<Data> fileContents_;
    std::optional<std::string> originalExtension_;
    bool avoidSubimages_ = false;
    std::optional<Value> linkBackProperties_;
    Ref<Image> image_;
    Ref<Image> chitImage_;
    Ref<Image> cachedImage_;
    int64_t uniqueID_ = 0;
    Size originalSize_;
    Size storedSize_;
    std::string uniqueIdentifier_;
};

} // namespace zk
