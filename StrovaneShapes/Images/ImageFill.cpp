#include "StrovaneShapes/Images/ImageFill.h"

#include "Platform/Foundation/UndoManager.h"
#include "StrovaneShapes/Styles/StyleElement.h"
#include "StrovaneShapes/Styles/StyleValues.h"

#include <cmath>

namespace zk {

ImageFill::ImageFill()
{
    initDefaults();
}

ImageFill::~ImageFill() = default;

void ImageFill::initDefaults()
{
    setImageOpacity(1.0, nullptr);
    setImageSizing(DTImageSizingStretched, nullptr);
    setImageOffset({0, 0}, nullptr);
    setImageScaleSize({1, 1}, nullptr);
    imageCropSize_ = {1, 1};
    lockScale_ = false;
    imagePage_ = 0;
}

UndoManager* ImageFill::undoManager() const
{
    Ref<StyleGraphic> g = solidGraphic();
    return g ? g->undoManager() : nullptr;
}

void ImageFill::graphicDidChange(int64_t flags) const
{
    if (Ref<StyleGraphic> g = solidGraphic())
        g->didChange(flags);
}

void ImageFill::setImageReference(const Ref<ImageReference>& reference)
{
    if (!reference)
        return;
    referenceObservation_.reset();
    imageReference_ = reference;
    Weak<ImageFill> weakSelf(this);
    referenceObservation_ = NotificationObservation(NotificationCenter::defaultCenter(), DTImageReferenceChangedNotification,
                                                    reference.get(), [weakSelf](const Notification&) {
                                                        if (Ref<ImageFill> fill = weakSelf.lock())
                                                            fill->graphicDidChange(GraphicChangeAll);
                                                    });
}

template <class V>
void ImageFill::setWithUndo(V& field, V value, void (ImageFill::*setter)(V, UndoManager*), UndoManager* undoManager)
{
    if (value == field)
        return;
    if (undoManager) {
        Ref<ImageFill> self(this);
        V old = field;
        registerUndo(undoManager, self, [self, old, setter, undoManager] { ((*self).*setter)(old, undoManager); });
    }
    field = value;
    graphicDidChange(GraphicChangeAll);
}

void ImageFill::setImageOpacity(double opacity, UndoManager* undoManager)
{
    setWithUndo(imageOpacity_, opacity, &ImageFill::setImageOpacity, undoManager);
}

void ImageFill::setImageSizing(uint64_t sizing, UndoManager* undoManager)
{
    if (sizing == imageSizing_)
        return;
    setWithUndo(imageSizing_, sizing, &ImageFill::setImageSizing, undoManager);
    if (sizing == DTImageSizingStretched)
        setLockScale(false, undoManager);
}

void ImageFill::setImageOffset(Point offset, UndoManager* undoManager)
{
    if (imageSizing_ == DTImageSizingStretched && offset != Point{})
        setImageSizing(DTImageSizingManual, undoManager);
    setWithUndo(imageOffset_, offset, &ImageFill::setImageOffset, undoManager);
}

void ImageFill::setImageScaleSize(Size scale, UndoManager* undoManager)
{
    setWithUndo(imageScaleSize_, scale, &ImageFill::setImageScaleSize, undoManager);
}

void ImageFill::setImageCropSize(Size crop, UndoManager* undoManager)
{
    setWithUndo(imageCropSize_, crop, &ImageFill::setImageCropSize, undoManager);
}

void ImageFill::setImagePage(uint64_t page, UndoManager* undoManager)
{
    setWithUndo(imagePage_, page, &ImageFill::setImagePage, undoManager);
}

void ImageFill::setLockScale(bool lock, UndoManager* undoManager)
{
    if (lock == lockScale_)
        return;
    // What the user sees stays: the scale is carried over the change.
    Size seen = computedScale();
    if (undoManager) {
        Ref<ImageFill> self(this);
        bool old = lockScale_;
        registerUndo(undoManager, self, [self, old, undoManager] { self->setLockScale(old, undoManager); });
    }
    lockScale_ = lock;
    setComputedScale(seen, undoManager);
    graphicDidChange(0);
}

Size ImageFill::imageSize() const
{
    return imageReference_ && imageReference_->image() ? imageReference_->image()->size() : Size{};
}

Size ImageFill::boundsSize() const
{
    Ref<StyleGraphic> g = solidGraphic();
    return g ? g->geometricBounds().size : Size{};
}

Size ImageFill::computedScale() const
{
    if (!solidGraphic() || imageSizing_ == DTImageSizingTiled)
        return imageScaleSize_;
    Size image = imageSize(), bounds = boundsSize();
    if (imageSizing_ == DTImageSizingStretched)
        return {bounds.width / image.width, bounds.height / image.height};
    if (lockScale_)
        return imageScaleSize_;
    return {imageCropSize_.width * bounds.width / image.width, imageCropSize_.height * bounds.height / image.height};
}

void ImageFill::setComputedScale(Size scale, UndoManager* undoManager)
{
    if (!solidGraphic()) {
        imageScaleSize_ = scale;
        return;
    }
    Size image = imageSize(), bounds = boundsSize();
    if (imageSizing_ == DTImageSizingStretched &&
        (image.width * scale.width / bounds.width != 1 || image.height * scale.height / bounds.height != 1))
        setImageSizing(DTImageSizingManual, undoManager);
    if (imageSizing_ != DTImageSizingManual || lockScale_)
        setImageScaleSize(scale, undoManager);
    else
        setImageCropSize({image.width * scale.width / bounds.width, image.height * scale.height / bounds.height}, undoManager);
}

void ImageFill::resetForNewImageSizing(uint64_t sizing, UndoManager* undoManager)
{
    if (sizing == DTImageSizingStretched) {
        setLockScale(false, undoManager);
        setImageCropSize({1, 1}, undoManager);
        setImageOffset({0, 0}, undoManager);
        setImageSizing(DTImageSizingStretched, undoManager);
    } else if (sizing == DTImageSizingManual) {
        setLockScale(true, undoManager);
        setComputedScale({1, 1}, undoManager);
        setImageOffset({0, 0}, undoManager);
        setImageSizing(DTImageSizingManual, undoManager);
    } else {
        setLockScale(true, undoManager);
        setImageOffset({0, 0}, undoManager);
        Size bounds = boundsSize(), image = imageSize();
        double s = std::min(1.0, std::min(bounds.width / image.width, bounds.height / image.height) / 2);
        setImageScaleSize({s, s}, undoManager);
        setImageSizing(sizing, undoManager);
    }
}

ValueDictionary ImageFill::propertyListRepresentation() const
{
    ValueDictionary d;
    if (imageSizing_ == DTImageSizingTiled)
        d[TiledImageKey] = "YES";
    else if (imageSizing_ == DTImageSizingManual)
        d[ManualSizeImageKey] = "YES";
    if (imageOpacity_ != 1.0)
        d[ImageOpacityKey] = imageOpacity_;
    if (imagePage_ != 0)
        d[ImagePageKey] = Value(int64_t(imagePage_));
    if (imageSizing_ == DTImageSizingManual || imageSizing_ == DTImageSizingTiled) {
        Size scale = computedScale();
        if (scale.width != 1.0)
            d[ImageScaleKey] = scale.width;
        if (imageSizing_ == DTImageSizingManual) {
            if (scale.height != scale.width)
                d[ImageScaleYKey] = float(scale.height);
            d["StretchImage"] = !lockScale_;
        }
        if (imageOffset_ != Point{})
            d[ImageOffsetKey] = pointText(imageOffset_);
    }
    return d;
}

ValueDictionary ImageFill::propertyListRepresentationWithFullImage() const
{
    ValueDictionary d = propertyListRepresentation();
    if (imageReference_)
        d[ImageKey] = Value(imageReference_->propertyListRepresentation());
    return d;
}

void ImageFill::loadPropertyListRepresentation(const ValueDictionary& plist, const DTStyleImportContext* context)
{
    initDefaults();
    auto find = [&](const char* key) -> const Value* {
        auto it = plist.find(key);
        return it == plist.end() ? nullptr : &it->second;
    };
    const Value* tiled = find(TiledImageKey);
    const Value* manual = find(ManualSizeImageKey);
    if (tiled && flagValue(*tiled))
        setImageSizing(DTImageSizingTiled, nullptr);
    else if (manual && flagValue(*manual))
        setImageSizing(DTImageSizingManual, nullptr);
    if (auto* v = find(ImagePageKey))
        setImagePage(uint64_t(integerNumberValue(*v)), nullptr);
    if (auto* v = find(ImageOpacityKey))
        setImageOpacity(numberValue(*v), nullptr);
    if (imageSizing_ == DTImageSizingStretched)
        return;
    if (auto* v = find(ImageOffsetKey); v && v->isString())
        setImageOffset(pointFromText(v->stringValue()), nullptr);
    if (auto* v = find("StretchImage"))
        setLockScale(!flagValue(*v), nullptr);
    const Value* scaleX = find(ImageScaleKey);
    const Value* scaleY = find(ImageScaleYKey);
    double sx = scaleX ? numberValue(*scaleX) : 1.0;
    double sy = scaleY ? double(float(numberValue(*scaleY))) : sx;
    setImageScaleSize({sx, sy}, nullptr);
    if (imageSizing_ == DTImageSizingManual) {
        Size image = imageSize(), bounds = boundsSize();
        imageCropSize_ = {image.width * sx / bounds.width, image.height * sy / bounds.height};
    } else if (context && context->isPropertyListImport() && context->loadingVersion() <= 10) {
        setImageOffset({-1, 1}, nullptr);
    }
}

bool ImageFill::isEqual(const ImageFill& o) const
{
    double dx = imageOffset_.x - o.imageOffset_.x, dy = imageOffset_.y - o.imageOffset_.y;
    return std::abs(imageOpacity_ - o.imageOpacity_) <= 0.01 && imageSizing_ == o.imageSizing_ && dx * dx + dy * dy < 0.01 &&
           std::abs(imageScaleSize_.width - o.imageScaleSize_.width) <= 0.01 &&
           std::abs(imageScaleSize_.height - o.imageScaleSize_.height) <= 0.01 &&
           std::abs(imageCropSize_.width - o.imageCropSize_.width) <= 0.01 &&
           std::abs(imageCropSize_.height - o.imageCropSize_.height) <= 0.01 && lockScale_ == o.lockScale_ &&
           imageReference_ == o.imageReference_;
}

uint64_t ImageFill::hash() const
{
    return doubleBits(imageOpacity_) ^ imageSizing_ ^ doubleBits(imageOffset_.x) ^ doubleBits(imageOffset_.y) ^
           doubleBits(imageScaleSize_.width) ^ doubleBits(imageCropSize_.width) ^ doubleBits(imageScaleSize_.height) ^
           doubleBits(imageCropSize_.height) ^ uint64_t(lockScale_);
}

bool ImageFill::isSimilarToImageFill(const ImageFill* other) const
{
    if (!other)
        return false;
    Ref<StyleGraphic> mine = solidGraphic(), theirs = other->solidGraphic();
    if (mine && theirs && mine->portfolio() == theirs->portfolio() && imageReference_ != other->imageReference_)
        return false;
    if (imageSizing_ != other->imageSizing_ || imageOpacity_ != other->imageOpacity_)
        return false;
    if (imageSizing_ == DTImageSizingManual)
        return imageOffset_ == other->imageOffset_ && computedScale() == other->computedScale();
    if (imageSizing_ == DTImageSizingTiled)
        return computedScale().width == other->computedScale().width;
    return true;
}

std::optional<std::string> ImageFill::shortHumanReadableDescription() const
{
    switch (imageSizing_) {
    case DTImageSizingManual: return strovaneLocalized("Natural Sized");
    case DTImageSizingStretched: return strovaneLocalized("Stretched");
    case DTImageSizingTiled: return strovaneLocalized("Tiled");
    default: return std::nullopt;
    }
}

} // namespace zk
