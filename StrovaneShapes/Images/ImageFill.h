#pragma once
// The image shown inside a solid graphic: which image reference and how it
// sits in the graphic (stretched, at a natural size that may be cropped, or
// tiled), with scale, crop size, offset, opacity, a page number and a
// scale lock. Its keys go into the graphic's own dictionary beside the
// graphic's "ImageID".

#include "Platform/Foundation/NotificationObservation.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "StrovaneShapes/Images/ImageReference.h"
#include "StrovaneShapes/Styles/StyleGraphic.h"

#include <optional>
#include <string>

namespace zk {

inline constexpr const char* TiledImageKey = "TiledImage";
inline constexpr const char* ManualSizeImageKey = "ManualSizeImage";
inline constexpr const char* ImageOpacityKey = "Opacity";
inline constexpr const char* ImagePageKey = "Page";
inline constexpr const char* ImageScaleKey = "Scale";
inline constexpr const char* ImageScaleYKey = "ScaleY";
inline constexpr const char* ImageOffsetKey = "Offset";
inline constexpr const char* ImageKey = "Image";

enum DTImageSizingType : uint64_t { DTImageSizingManual = 0, DTImageSizingStretched = 1, DTImageSizingTiled = 2 };

class ImageFill final : public Object {
public:
    ImageFill();
    ~ImageFill() override;

    void setSolidGraphic(StyleGraphic* graphic) { graphic_ = Weak<StyleGraphic>(graphic); }
    Ref<StyleGraphic> solidGraphic() const { return graphic_.lock(); }
    UndoManager* undoManager() const;

    // A null reference is ignored.
    void setImageReference(const Ref<ImageReference>& reference);
    const Ref<ImageReference>& imageReference() const { return imageReference_; }

    uint64_t imageSizing() const { return imageSizing_; }
    double imageOpacity() const { return imageOpacity_; }
    Size imageScaleSize() const { return imageScaleSize_; }
    Size imageCropSize() const { return imageCropSize_; }
    Point imageOffset() const { return imageOffset_; }
    bool lockScale() const { return lockScale_; }
    uint64_t imagePage() const { return imagePage_; }

    void setImageOpacity(double opacity, UndoManager* undoManager);
    void setImageSizing(uint64_t sizing, UndoManager* undoManager);
    void setImageOffset(Point offset, UndoManager* undoManager);
    void setImageScaleSize(Size scale, UndoManager* undoManager);
    void setImageCropSize(Size crop, UndoManager* undoManager);
    void setImagePage(uint64_t page, UndoManager* undoManager);
    void setLockScale(bool lock, UndoManager* undoManager);

    // The scale the user sees, derived from the mode.
    Size computedScale() const;
    void setComputedScale(Size scale, UndoManager* undoManager);
    void resetForNewImageSizing(uint64_t sizing, UndoManager* undoManager);

    ValueDictionary propertyListRepresentation() const;
    ValueDictionary propertyListRepresentationWithFullImage() const;
    void loadPropertyListRepresentation(const ValueDictionary& plist, const DTStyleImportContext* context);

    bool isEqual(const ImageFill& other) const;
    uint64_t hash() const;
    bool isSimilarToImageFill(const ImageFill* other) const;
    std::optional<std::string> shortHumanReadableDescription() const;

private:
    void initDefaults();
    template <class V>
    void setWithUndo(V& field, V value, void (ImageFill::*setter)(V, UndoManager*), UndoManager* undoManager);
    Size imageSize() const;
    Size boundsSize() const;
    void graphicDidChange(int64_t flags) const;

    Ref<ImageReference> imageReference_;
    Weak<StyleGraphic> graphic_;
    uint64_t imageSizing_ = DTImageSizingStretched;
    double imageOpacity_ = 1;
    Size imageScaleSize_{1, 1};
    Size imageCropSize_{1, 1};
    Point imageOffset_;
    bool lockScale_ = false;
    uint64_t imagePage_ = 0;
    NotificationObservation referenceObservation_;
};

} // namespace zk
