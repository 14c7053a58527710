// Images linked to outside files: linking, reading the file and noticing
// that it changed.

#include "Platform/Foundation/Diagnostics.h"
#include "StrovaneShapes/Images/ImageReference.h"

#include <filesystem>

namespace zk {

std::optional<SystemDate> ImageReference::lastModifiedDate() const
{
    if (!lastReadFile_)
        return std::nullopt;
    return lastReadFile_->modificationDate;
}

void ImageReference::setAliasPath(const std::optional<std::string>& path)
{
    if (!path) {
        fileReference_.reset();
        lastReadFile_.reset();
        return;
    }
    fileReference_ = DTFileReference(*path);
    lastReadFile_ = fileReference_->currentIdentity();
}

void ImageReference::setFileReference(const Value& plist)
{
    fileReference_ = DTFileReference::withPropertyList(plist);
    lastReadFile_.reset();
}

bool ImageReference::checkForExternalFileUpdates()
{
    if (!fileReference_ || !fileReference_->fileURL())
        return false;
    std::optional<DTFileIdentity> now = fileReference_->currentIdentity();
    if (!now) {
        // The image shown stays the one last read.
        if (!fileReference_->fileReferenceFailedToLoad())
            logWarning("Linked image file is missing or not a regular file: " + *fileReference_->fileURL());
        fileReference_->setFileReferenceFailedToLoad(true);
        return false;
    }
    bool replaced = lastReadFile_ && (now->device != lastReadFile_->device || now->inode != lastReadFile_->inode);
    bool later = !lastReadFile_ || now->modificationDate > lastReadFile_->modificationDate;
    if (!replaced && !later)
        return false;
    return loadURL();
}

bool ImageReference::loadURL()
{
    uniqueIdentifier_.clear();
    if (!fileReference_)
        return false;
    DTFileIdentity identity;
    std::string error;
    std::optional<Data> bytes = fileReference_->readContents(&identity, &error);
    Ref<Image> image = bytes ? decodeImageData(*bytes) : nullptr;
    if (!image) {
        logWarning("Unable to load linked image: " + (bytes ? *fileReference_->fileURL() + ": not an image" : error));
        fileReference_->setFileReferenceFailedToLoad(true);
        return false;
    }
    std::string extension = std::filesystem::path(*fileReference_->fileURL()).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    setOriginalData(std::move(bytes), extension.empty() ? std::nullopt : std::optional(extension), image);
    lastReadFile_ = identity;
    fileReference_->setFileReferenceFailedToLoad(false);
    return true;
}

} // namespace zk
