#pragma once
// One published plan as a repository listing shows it: its folder
// "<uuid>.zklr/", the name and dates its last publish wrote into the
// folder's properties, and, once asked for, the sizes of the folder's files
// and the date its change log was last truncated.
//
// Setters announce their keys. Main thread only; the extended-information
// request answers there.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/Value.h"
#include "Sync/Http/URLRequest.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

class ZKServerAccount;

class ZKWebDAVProjectReference : public VFObject {
public:
    const std::string& uuid() const { return uuid_; }
    void setUuid(std::string uuid);
    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::optional<SystemDate>& start() const { return start_; }
    void setStart(std::optional<SystemDate> date);
    const std::optional<SystemDate>& end() const { return end_; }
    void setEnd(std::optional<SystemDate> date);
    // As the publish wrote it: a whole percentage and "%".
    const std::optional<std::string>& completed() const { return completed_; }
    void setCompleted(std::optional<std::string> completed);
    const std::optional<SystemDate>& lastModification() const { return lastModification_; }
    void setLastModification(std::optional<SystemDate> date);
    const std::optional<SystemDate>& lastTruncation() const { return lastTruncation_; }
    void setLastTruncation(std::optional<SystemDate> date);
    // Bytes of the folder's members; none until extended information came.
    const std::optional<int64_t>& dataSize() const { return dataSize_; }
    void setDataSize(std::optional<int64_t> size);
    const std::optional<int64_t>& changelogSize() const { return changelogSize_; }
    void setChangelogSize(std::optional<int64_t> size);
    bool usageIsPublished() const { return usageIsPublished_; }
    void setUsageIsPublished(bool published);

    // Plain, case-sensitive order of names (character codes).
    bool compareName(const ZKWebDAVProjectReference& other) const { return name_ < other.name_; }

    // An HTTP date ("Tue, 15 Nov 1994 08:12:31 GMT", English names); none
    // when the text is not one.
    static std::optional<SystemDate> dateForLastModifiedString(std::string_view text);
    // The request for the sizes of the folder's files and its log's
    // truncation date.
    static URLRequest propFindRequestForURL(std::string url);
    // Asks once (while `dataSize` is none) for the extended information, on
    // a request of its own; a failure leaves the reference as it is.
    void fetchExtendedInfoFromServerAccount(const Ref<ZKServerAccount>& account);
    // Applies an extended-information answer (exposed for the tests).
    void readExtendedInfo(const Data& body);

private:
    std::string uuid_;
    std::string name_;
    std::optional<SystemDate> start_, end_;
    std::optional<std::string> completed_;
    std::optional<SystemDate> lastModification_, lastTruncation_;
    std::optional<int64_t> dataSize_, changelogSize_;
    bool usageIsPublished_ = false;
    bool extendedInfoRequested_ = false;
};

} // namespace zk
