#pragma once
// A file or folder attached to a note, stored zipped in one row of
// ATTACHMENT. Lists of attachments are fetched without their bytes; the
// bytes of one attachment are read on demand, and only up to
// MDKServer::maximumAttachmentBytes.

#include "Mendrick/Model/VSDatabaseObject.h"

namespace zk {

class VFFileWrapper;

extern const char* const MDKAttachmentUpdatedStatusNotificationName;

class MDKAttachment : public VSDatabaseObject {
public:
    static const VSRecordClass& sqlClass();
    static int zipDataIndex, noteOidIndex, ordinalIndex;
    // Packed archives larger than this are refused.
    static constexpr size_t maximumZipBytes = size_t(512) << 20;

    MDKAttachment();
    ~MDKAttachment() override;
    // An unsaved attachment holding the file tree zipped; null when it
    // cannot be packed or is too large.
    static Ref<MDKAttachment> withFileWrapper(const VFFileWrapper& wrapper);

    const Data* zipData() const { return valueAt(zipDataIndex).isData() ? &valueAt(zipDataIndex).dataValue() : nullptr; }
    void setZipData(Data data);
    const Value& noteOid() const { return valueAt(noteOidIndex); }
    void setNoteOid(Value oid) { if (!VSOidsEqualValue(oid)) setValueAt(noteOidIndex, std::move(oid)); }
    unsigned ordinal() const { return unsigned(valueAt(ordinalIndex).integerValue()); }
    void setOrdinal(unsigned ordinal) { setValueAt(ordinalIndex, Value(ordinal)); }

    // 0 never requested, 1 downloading, 2 present.
    int downloadState() const { return downloadState_; }
    // Reads the bytes (bounded); false with the reason when they cannot be had.
    bool beginDownload(Error* error);
    bool loadAttachment(Error* error) { return beginDownload(error); }
    bool isDownloading() const { return downloadState_ == 1; }
    bool downloadCompleted() const { return downloadState_ == 2; }

    // Packs the tree into the bytes; false (and empty bytes) when it cannot
    // be packed or is too large.
    bool setFileWrapper(const Ref<VFFileWrapper>& wrapper);
    // Whatever a caller keeps with the attachment; the model never reads it.
    const Value& additionalInfo() const { return additionalInfo_; }
    void setAdditionalInfo(Value info) { additionalInfo_ = std::move(info); }

    // The archived form: identity, dates and bytes (not the note or place).
    ValueDictionary archivedForm() const;
    static Ref<MDKAttachment> fromArchivedForm(const ValueDictionary& form);

    // The unpacked tree (folders keep their nesting), or null; and the names
    // shown for it.
    Ref<VFFileWrapper> fileWrapper() const;
    std::string filename() const;
    std::string displayFilename() const;

private:
    bool VSOidsEqualValue(const Value& oid) const;
    std::string placeholderName() const;

    int downloadState_ = 0;
    mutable Ref<VFFileWrapper> cachedWrapper_;
    Value additionalInfo_;
};

} // namespace zk
