#pragma once
// One entry of a bug's history: a note, a change-log entry, or a run of
// change-log entries shown as one.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace zk {

class MDKEvent {
public:
    virtual ~MDKEvent() = default;
    virtual Value eventBugOid() const = 0;
    virtual Value eventOid() const = 0;
    virtual bool shouldTextBeEditable() const { return false; }
    virtual bool hasChanges() const = 0;
    virtual bool hasNotes() const = 0;
    virtual bool isEmail() const { return false; }
    virtual bool isCommit() const { return false; }
    virtual std::optional<SystemDate> effectiveDate() const = 0;
    virtual std::optional<SystemDate> editDate() const = 0;
    virtual std::string baseAuthorEmail() const = 0;
    virtual std::string effectiveAuthorEmail() const = 0;
    virtual bool isUnsaved() const = 0;
    virtual bool isNewRemoteEvent() const = 0;
    virtual void setIsNewRemoteEvent(bool flag) = 0;
    virtual bool isEventInConflict() const = 0;
    virtual void setIsEventInConflict(bool flag) = 0;
    virtual bool isSticky() const { return false; }
    virtual bool isDraft() const { return false; }
    virtual bool isObsolete() const { return false; }
    virtual bool isActiveDraft() const { return isDraft() && !isObsolete(); }
    virtual bool isMarkdown() const { return false; }
};

} // namespace zk
