#pragma once
// A link from a diagram image to a file outside the document. The link is
// the file's path, resolved again each time it is used, so a file that an
// editor saves anew at the same path stays linked; the identity of the
// file last read there (device, inode, modification time) tells whether
// it changed since.
//
// In a document the link is written as the absolute path ("bookmark") and,
// when the document's folder is known, the path relative to that folder
// ("path"). A relative path is only ever resolved against the document's
// folder, never against the process's working directory.
//
// Only regular files are read, at most `maximumFileBytes` of them: a link
// to a device, a pipe or a folder (directly or through symbolic links) is
// refused without blocking, and what is read and recorded is the very file
// opened.

#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

// The identity of a file as last seen: which file it is and when its
// contents last changed.
struct DTFileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    SystemDate modificationDate;
    friend bool operator==(const DTFileIdentity&, const DTFileIdentity&) = default;
};

class DTFileReference {
public:
    // Linked files larger than this are not read: 256 MB.
    static constexpr uint64_t maximumFileBytes = uint64_t(256) << 20;

    // A link to the file at an absolute path (a relative path links to
    // nothing: there is nothing to resolve it against).
    explicit DTFileReference(const std::string& path);
    // A link read from a document: "bookmark" (an absolute path) and "path"
    // (relative to the document's folder). Keys this form does not use, such
    // as another platform's alias data, are kept and written back. None
    // when the property list is no dictionary.
    static std::optional<DTFileReference> withPropertyList(const Value& plist);
    // None for a link to nothing.
    std::optional<Value> propertyListRepresentation() const;

    // The folder holding the document, against which relative paths
    // resolve; none for a document not saved yet.
    void setPortfolioDirectory(std::optional<std::string> directory);
    // Old documents stored paths one folder too deep: drops a leading "../"
    // from a stored relative path of at least 4 characters.
    void moveRelativePathUpOneFolder();

    // The absolute, lexically normalised path of the linked file, or none
    // when the link cannot be resolved. The absolute path is taken when a
    // file is there, else the relative one.
    std::optional<std::string> fileURL() const;
    // The identity of the file the link resolves to now, following
    // symbolic links; none when there is no regular file there.
    std::optional<DTFileIdentity> currentIdentity() const;
    // The bytes of the linked file and the identity of the file they were
    // read from; none (with the reason in `error`) when the link does not
    // resolve, the file is missing, not a regular file, larger than
    // maximumFileBytes or unreadable.
    std::optional<Data> readContents(DTFileIdentity* identity, std::string* error = nullptr) const;

    bool fileReferenceFailedToLoad() const { return failedToLoad_; }
    void setFileReferenceFailedToLoad(bool failed) { failedToLoad_ = failed; }

private:
    DTFileReference() = default;

    std::string absolutePath_;
    std::string relativePath_;
    std::optional<std::string> portfolioDirectory_;
    ValueDictionary readPropertyList_;
    bool failedToLoad_ = false;
};

} // namespace zk
