#include "Mendrick/Model/MDKAttachment.h"

#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/StringUtilities.h"
#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Unzip/VUUnzipArchive.h"
#include "Platform/Unzip/VUZipArchive.h"

namespace zk {

const char* const MDKAttachmentUpdatedStatusNotificationName = "MDKAttachmentUpdatedStatusNotificationName";
int MDKAttachment::zipDataIndex, MDKAttachment::noteOidIndex, MDKAttachment::ordinalIndex;

const VSRecordClass& MDKAttachment::sqlClass()
{
    static const VSRecordClass recordClass = [] {
        VSRecordClass c("ATTACHMENT", VSRecordClass::Kind::Dated);
        zipDataIndex = c.registerKey("zipData", "ZIP_DATA", "BLOB");
        noteOidIndex = c.registerKey("noteOid", "OID_NOTE", "OID");
        ordinalIndex = c.registerKey("ordinal", "ORDINAL", "INT");
        return c;
    }();
    return recordClass;
}

MDKAttachment::MDKAttachment() : VSDatabaseObject(sqlClass()) {}

MDKAttachment::~MDKAttachment() = default;

bool MDKAttachment::VSOidsEqualValue(const Value& oid) const { return VSOidsEqual(oid, noteOid()); }

std::string MDKAttachment::placeholderName() const { return "[Attachment " + std::to_string(ordinal()) + "]"; }

Ref<MDKAttachment> MDKAttachment::withFileWrapper(const VFFileWrapper& wrapper)
{
    auto attachment = make<MDKAttachment>();
    VUZipArchive archive;
    Error error;
    std::string name = wrapper.preferredFilename().empty() ? "Attachment" : wrapper.preferredFilename();
    bool ok = wrapper.isDirectory() ? archive.appendFolder(wrapper, name + "/", SystemDate::now(), &error)
                                    : archive.appendData(wrapper.regularFileContents(), name, SystemDate::now(), &error);
    std::optional<Data> data = ok ? archive.close(&error) : std::nullopt;
    if (!data) {
        logWarning(attachment->placeholderName() + " (" + name + "): Unable to archive file wrapper: error=" +
                   error.localizedDescription);
        return nullptr;
    }
    if (data->size() > maximumZipBytes) {
        logWarning(attachment->placeholderName() + " (" + name + "): Unable to archive oversized attachment (" +
                   std::to_string(data->size()) + " bytes)");
        return nullptr;
    }
    attachment->setZipData(std::move(*data));
    return attachment;
}

void MDKAttachment::setZipData(Data data)
{
    if (!zipData() || *zipData() != data) {
        cachedWrapper_ = nullptr;
        setValueAt(zipDataIndex, Value(std::move(data)));
    }
    downloadState_ = 2;
    NotificationCenter::defaultCenter().post(MDKAttachmentUpdatedStatusNotificationName, this);
}

bool MDKAttachment::beginDownload(Error* error)
{
    if (downloadState_ != 0)
        return downloadState_ == 2;
    auto* server = MDKServer::sharedServerIfAny();
    if (!server)
        return fail(error, MDKErrorDomain, 0, "Not connected to the bug database.");
    downloadState_ = 1;
    NotificationCenter::defaultCenter().post(MDKAttachmentUpdatedStatusNotificationName, this);
    auto data = server->fetchAttachmentData(*this, error);
    if (!data) {
        // Back to "never requested", so that a later try can succeed.
        downloadState_ = 0;
        NotificationCenter::defaultCenter().post(MDKAttachmentUpdatedStatusNotificationName, this);
        return false;
    }
    loadServerStateUsingBlock([&] { setZipData(std::move(*data)); });
    return true;
}

Ref<VFFileWrapper> MDKAttachment::fileWrapper() const
{
    if (cachedWrapper_)
        return cachedWrapper_;
    if (!zipData() || zipData()->empty())
        return nullptr;
    Error error;
    auto archive = VUUnzipArchive::archiveWithData(*zipData(), &error, maximumZipBytes, maximumZipBytes);
    if (!archive || archive->entries().empty()) {
        logWarning(placeholderName() + ": Unable to open zip file: error=" + error.localizedDescription);
        return nullptr;
    }
    const auto& first = archive->entries().front();
    std::string top = first.name.substr(0, first.name.find('/'));
    if (!first.isDirectory && first.name == top) {
        auto data = archive->dataForEntry(first, &error);
        if (!data) {
            logWarning(placeholderName() + ": Unable to unarchive zip file: error=" + error.localizedDescription);
            return nullptr;
        }
        cachedWrapper_ = VFFileWrapper::regularFile(std::move(*data), top);
        return cachedWrapper_;
    }
    auto folder = VFFileWrapper::directory(top);
    for (const auto& entry : archive->entries()) {
        if (entry.isDirectory || entry.name.rfind(top + "/", 0) != 0)
            continue;
        auto data = archive->dataForEntry(entry, &error);
        if (!data) {
            logWarning(placeholderName() + ": Unable to unarchive zip file: error=" + error.localizedDescription);
            return nullptr;
        }
        // Members keep their place in the folder tree below the top folder.
        VFFileWrapper* parent = folder.get();
        const std::vector<std::string> parts = componentsSeparatedByCharacter(entry.name.substr(top.size() + 1), '/');
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            if (parts[i].empty())
                continue;
            VFFileWrapper* child = parent->fileWrapperNamed(parts[i]);
            if (!child || !child->isDirectory()) {
                auto made = VFFileWrapper::directory(parts[i]);
                child = made.get();
                parent->addFileWrapper(std::move(made));
            }
            parent = child;
        }
        if (!parts.empty() && !parts.back().empty())
            parent->addRegularFile(std::move(*data), parts.back());
    }
    cachedWrapper_ = folder;
    return folder;
}

bool MDKAttachment::setFileWrapper(const Ref<VFFileWrapper>& wrapper)
{
    if (!wrapper || wrapper.get() == cachedWrapper_.get())
        return wrapper != nullptr;
    Ref<MDKAttachment> packed = withFileWrapper(*wrapper);
    if (!packed) {
        setZipData(Data());
        return false;
    }
    setZipData(*packed->zipData());
    cachedWrapper_ = wrapper;
    return true;
}

ValueDictionary MDKAttachment::archivedForm() const
{
    ValueDictionary form{{"oid", oid()}};
    if (auto added = dateRecordAdded())
        form["dateRecordAdded"] = Value(*added);
    if (auto updated = dateUpdated())
        form["dateUpdated"] = Value(*updated);
    if (zipData())
        form["zipData"] = Value(*zipData());
    return form;
}

Ref<MDKAttachment> MDKAttachment::fromArchivedForm(const ValueDictionary& form)
{
    auto attachment = make<MDKAttachment>();
    attachment->loadServerStateUsingBlock([&] {
        auto entry = [&](const char* key) {
            auto found = form.find(key);
            return found == form.end() ? Value() : found->second;
        };
        attachment->setOid(entry("oid"));
        attachment->setDateRecordAdded(dateOf(entry("dateRecordAdded")));
        attachment->setDateUpdated(dateOf(entry("dateUpdated")));
        if (Value zip = entry("zipData"); zip.isData())
            attachment->setZipData(zip.dataValue());
    });
    return attachment;
}

std::string MDKAttachment::filename() const
{
    if (cachedWrapper_ && !cachedWrapper_->preferredFilename().empty())
        return cachedWrapper_->preferredFilename();
    if (zipData() && !zipData()->empty()) {
        Error error;
        auto archive = VUUnzipArchive::archiveWithData(*zipData(), &error, maximumZipBytes, maximumZipBytes);
        if (archive && !archive->entries().empty()) {
            const std::string& name = archive->entries().front().name;
            return name.substr(0, name.find('/'));
        }
    }
    return placeholderName();
}

std::string MDKAttachment::displayFilename() const
{
    std::string name = filename();
    static constexpr std::string_view suffix = ".wrapper";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return name.substr(0, name.size() - suffix.size());
    return name;
}

} // namespace zk
