#pragma once
// The protocol of everything written into the plan XML. The caller opens the
// element named xmlElementName() before calling readContentsXML or
// writeContentsXML and closes it afterwards.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <string>

namespace zk {

class VFXMLCursor;
class VFXMLDocument;
// Collects and resolves the attachments of an archive; defined by the plan
// XML layer.
class ZKAttachmentArchiveContext;

class XMLArchiving {
public:
    virtual ~XMLArchiving() = default;

    virtual std::string xmlElementName() const = 0;
    virtual bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                 Error* error) = 0;
    virtual bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                  Error* error) = 0;
};

} // namespace zk
