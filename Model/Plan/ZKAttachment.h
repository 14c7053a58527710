#pragma once
// A file attached to a model object. The file stays where it is; the
// attachment remembers it by a file reference (FileReference's bytes) and by
// its path as last stored, relative to the document's folder when the
// document has been written, so that a document moved together with its
// files still finds them.
//
// The attachment's own XML element is "attachment": attribute "uri" (the
// path as a URL, relative to the document's folder when it can be) and the
// element "bookmarkData" (the reference's bytes in Base64).
//
// A path read from a document or archive is only ever used to find the file
// again, and then only inside the document's folder and only when the file
// there is the referenced one; nothing is ever written through it.
//
// Main thread only.

#include "Model/Host/FileOpener.h"
#include "Model/Host/IconProvider.h"
#include "Model/Plan/ZKAttachee.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/XMLArchiving.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class UndoManager;
class ZKModelDocument;

// The defaults key of the folder last used to choose attachments; registered
// with the user's "Documents" folder when the class is first used.
extern const char* const ZKLastAttachmentDirectory;

class ZKAttachment : public VFObject, public XMLArchiving {
public:
    // An attachment of the file (no undo: it has no attachee yet).
    explicit ZKAttachment(const std::filesystem::path& url);
    // An attachment from its archive dictionary ({"externalPath",
    // "bookmarkData"}); the file is looked for on demand.
    explicit ZKAttachment(const ValueDictionary& archive);
    // An empty attachment, to be filled from XML.
    ZKAttachment();
    ~ZKAttachment() override;

    // The object that carries the attachment (weak). It should implement
    // ZKAttachee; without it the attachment records no undo and knows no
    // document.
    Ref<VFObject> attachee() const { return nonretainedAttachee_.lock(); }
    void setAttachee(VFObject* attachee);

    // The file. Resolved from the file reference on first need and kept;
    // nullopt (logged with the reason, tried again next time) when it cannot
    // be found.
    std::optional<std::filesystem::path> url() const;
    // Points the attachment at another file (undoable: "Fix Attachment").
    void setURL(const std::optional<std::filesystem::path>& url);

    const std::optional<std::string>& externalPath() const { return externalPath_; }
    const std::optional<Data>& bookmarkData() const { return bookmarkData_; }

    // The last component of the stored path, else of the file's path; "" when
    // neither is known.
    std::string filename() const;
    std::optional<std::filesystem::path> fullPathViaExternalPath() const { return url(); }
    bool isExternal() const { return true; }

    // The file's icon with the alias badge, made once; null without a file or
    // an icon provider.
    Ref<IconImage> icon() const;
    // Opens the file with the installed opener; false with the reason when
    // the file cannot be found or opened.
    bool openAttachment(Error* error = nullptr) const;

    // {"externalPath", "bookmarkData"}: the stored path (the file's path
    // before the document was first written), relative to the folder of the
    // file the document is being saved to when it can be; empty without a
    // path or without a file reference.
    ValueDictionary archiveDictionary() const;

    // Makes the stored path relative to the folder of `base`, the file the
    // document is being written to.
    void updateToBaseURL(const std::filesystem::path& base);
    // Nothing to do: the file is never copied into the document.
    void checkForFileUpdates() {}

    // XMLArchiving. Writing takes the base from the attachee's document while
    // it is being saved.
    std::string xmlElementName() const override { return "attachment"; }
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                         Error* error) override;
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;
    // Writing with an explicit base: the file the document is being written
    // to, or nullopt to write the file's own location.
    void writeContentsXML(VFXMLDocument& document, const std::optional<std::filesystem::path>& baseURL) const;

    ValueDictionary debugDictionary() const override;

    // The providers of icons and of opening files, installed by the
    // application (null: none).
    static void setIconProvider(std::shared_ptr<IconProvider> provider);
    static void setFileOpener(std::shared_ptr<FileOpener> opener);

    // Registers the defaults of attachments (done by every constructor).
    static void registerDefaults();

private:
    ZKAttachee* attacheeInterface(Ref<VFObject>* keepAlive) const;
    ZKModelDocument* document(Ref<VFObject>* keepAlive) const;
    std::optional<std::string> storedPath() const;
    std::optional<std::string> relativePathFromSavingURL() const;
    std::vector<std::filesystem::path> candidatePaths() const;
    std::optional<std::filesystem::path> resolvedURL(Error* error) const;
    void restoreReference(std::optional<std::filesystem::path> url, std::optional<Data> bookmarkData);

    Weak<VFObject> nonretainedAttachee_;
    std::optional<std::string> externalPath_;
    std::optional<Data> bookmarkData_;
    mutable std::optional<std::filesystem::path> url_;
    mutable Ref<IconImage> icon_;
};

// The text by which alerts show an error: its failure reason (the user-info
// entry ZKFailureReasonErrorKey), else its description.
std::string reasonString(const Error& error);

} // namespace zk
