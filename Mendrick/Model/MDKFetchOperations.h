#pragma once
// Requests for a bug's notes, change-log entries and attachments. The
// session files each under the bug's identity and serves all waiting
// requests of one kind with a single query (see MDKServer::fetchNotesForBug).

#include "Mendrick/Model/MDKOid.h"
#include "Platform/Foundation/Object.h"

#include <functional>
#include <map>

namespace zk {

class MDKAttachment;
class MDKChangeLogEntry;
class MDKNote;

struct MDKFetchNoteOperation {
    std::function<void(MDKNote&)> foundNoteBlock;
    std::function<void()> completedBlock;
};

struct MDKFetchChangeLogOperation {
    std::function<void(MDKChangeLogEntry&)> foundChangeLogEntryBlock;
    std::function<void()> completedBlock;
};

struct MDKFetchAttachmentOperation {
    // The notes an attachment may belong to, by identity.
    std::map<MDKOidKey, Ref<MDKNote>> notesByOid;
    std::function<void(MDKAttachment&)> foundAttachmentBlock;
    std::function<void()> completedBlock;
};

} // namespace zk
