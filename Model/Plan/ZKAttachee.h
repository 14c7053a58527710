#pragma once
// What an attachment needs of the object it is attached to. Model objects
// implement it; the attachment (ZKAttachment.h) reaches it through its weak
// attachee. Kept apart from the attachment so that the objects' base class
// can implement it without pulling in files, icons and archiving.

namespace zk {

class UndoManager;
class ZKModelDocument;

class ZKAttachee {
public:
    virtual ~ZKAttachee() = default;
    // The undo manager that records changes of the object's attachments, or
    // null (then nothing is recorded).
    virtual UndoManager* attachmentUndoManager() const = 0;
    // The document that holds the object (through its scenario), or null.
    virtual ZKModelDocument* attachmentDocument() const = 0;
};

} // namespace zk
