#pragma once
// What the writers and readers of one plan archive share about attachment
// files: the files of the package's "pageAttachments" folder.
//
// Saving, the package writer gathers the files of the page headers and
// footers into that folder and lists them in the table of contents'
// "attachments" element (its first child). Opening, the package reader
// takes the listed files from the folder into a context and hands it to the
// project's reader, whose page adornment gives each embedded file its bytes
// back by name.
//
// Made per save or open, on the stack of the writer or reader; main thread
// only.

#include "Model/Formatting/ZKPageAdornmentText.h"

#include <string>
#include <vector>

namespace zk {

class VFXMLCursor;
class VFXMLDocument;

class ZKAttachmentArchiveContext {
public:
    static constexpr const char* xmlElementName = "attachments";
    static constexpr const char* fileXMLElementName = "file";

    // Appends the "attachments" element to the document's top element: one
    // "file" element (attribute "name") per name, in the order given.
    static void appendXML(VFXMLDocument& document, const std::vector<std::string>& fileNames);

    // When the cursor's next child element is "attachments", reads it and
    // answers true: each listed file that `folder` holds is taken into the
    // context. A listed name that is not one path component, or that the
    // folder lacks, is passed over. Otherwise nothing is read.
    bool readXML(VFXMLCursor& cursor, const ZKFolderContents& folder);

    // The page attachment files by name (single path components).
    const ZKFolderContents& pageAttachments() const { return pageAttachments_; }
    void setPageAttachments(ZKFolderContents files) { pageAttachments_ = std::move(files); }

private:
    ZKFolderContents pageAttachments_;
};

} // namespace zk
