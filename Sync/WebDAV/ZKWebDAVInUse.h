#pragma once
// Resource-usage records of a WebDAV project repository. Every published
// plan that publishes its allocations keeps "usage/<uuid>.xml" there:
//
//   <usage title="Plan">
//     <resource email="ann@example.com">
//       <use s="2026-01-05T08:00:00Z" e="2026-01-08T17:00:00Z"/>
//       <use s="..." e="..." u="0.5"/>          (u absent: 1.0)
//     </resource>
//   </usage>
//
// Plans that subscribe to allocations read the other plans' records and
// show those bookings on their own resources with the same e-mail address
// as external assignments (ZKExternalAssignmentSet), so that levelling and
// the load views count them.
//
// ZKWebDAVInUseRepository: all records of one server account, refreshed by
// one PROPFIND of "usage/"; a record is read again only when its ETag
// changed. ZKWebDAVInUseProject: one record, a source of external
// assignments. ZKWebDAVInUseResource: the bookings of one address in one
// record.
//
// Main thread only; the session manager answers on the main thread.

#include "Model/Plan/ZKExternalAssignmentSet.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/VFXMLElement.h"
#include "Sync/Http/URLRequest.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class ZKResource;
class ZKScenario;
class ZKServerAccount;
class ZKTask;
class ZKWebDAVInUseProject;
class ZKWebDAVInUseRepository;

class ZKWebDAVInUseResource : public Object {
public:
    // The "resource" element of a plan's record; null for a resource
    // without an e-mail address.
    static Ref<VFXMLElement> newXMLElementForResource(ZKResource& resource);

    explicit ZKWebDAVInUseResource(ZKWebDAVInUseProject* project) : project_(project) {}

    const std::string& email() const { return email_; }
    const std::vector<Ref<ZKTask>>& externalTasks() const { return externalTasks_; }
    const std::vector<double>& externalUnits() const { return externalUnits_; }

    // Replaces the bookings with the "use" children of a "resource"
    // element; uses without a readable start or end are skipped.
    void readFromXMLElement(const VFXMLElement& element);
    // The set showing these bookings on the local resource, made and built
    // on first request.
    Ref<ZKExternalAssignmentSet> externalAssignmentSetForResource(const Ref<ZKResource>& resource);
    void rebuildAllExternalSets();
    void clearAllExternalSets();

private:
    void buildExternalSet(ZKExternalAssignmentSet& set);
    void dropInvalidSets();

    ZKWebDAVInUseProject* project_;  // owner
    std::string email_;
    std::vector<Ref<ZKTask>> externalTasks_;
    std::vector<double> externalUnits_;
    std::vector<Ref<ZKExternalAssignmentSet>> externalSets_;
};

class ZKWebDAVInUseProject : public ZKExternalAssignmentSource {
public:
    // The plan's own record as XML data.
    static Data inUseDataForScenario(ZKScenario& scenario);

    ZKWebDAVInUseProject(std::string url, ZKWebDAVInUseRepository* repository);

    const std::string& url() const { return url_; }
    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& etag() const { return etag_; }
    const Ref<ZKServerAccount>& account() const;
    // The published plan's UUID: the record's name without ".xml".
    std::string planUUID() const;
    const std::map<std::string, Ref<ZKWebDAVInUseResource>>& resources() const { return resources_; }
    bool isRegistered() const { return registered_; }

    // Reads the record and tells the repository when done.
    void performUpdate();
    // Forgets every booking and leaves the registry.
    void invalidate();

    // Reads a record's body (exposed for reading a record without a server).
    void readRecord(const Data& body);

    // --- Source of external assignments
    std::vector<Ref<ZKResource>> resourcesForPossibleExternalAssignments() override { return {}; }
    void findExternalAssignmentSetsForResource(const Ref<ZKResource>& resource) override;
    std::optional<std::string> externalAssignmentsLiveDocumentUUID() override { return std::nullopt; }
    void didUnregisterExternalAssignmentsForLiveDocumentUUID(const std::string& uuid) override;

private:
    void clearAllResources();

    ZKWebDAVInUseRepository* repository_;  // lives as long as the process
    std::string url_;
    std::optional<std::string> etag_;
    std::optional<std::string> title_;
    std::map<std::string, Ref<ZKWebDAVInUseResource>> resources_;
    bool registered_ = false;
};

class ZKWebDAVInUseRepository : public Object {
public:
    using ResultBlock = std::function<void(bool changed, const std::optional<Error>& error)>;

    // The account's repository, made on first request and kept for the
    // life of the process.
    static Ref<ZKWebDAVInUseRepository> repositoryForServerAccount(const Ref<ZKServerAccount>& account);

    explicit ZKWebDAVInUseRepository(Ref<ZKServerAccount> account) : account_(std::move(account)) {}

    const Ref<ZKServerAccount>& account() const { return account_; }
    // The records known, by the href the listing gave.
    const std::map<std::string, Ref<ZKWebDAVInUseProject>>& projects() const { return projects_; }

    // Lists "usage/", reads the records whose ETag changed, drops the ones
    // gone, then answers every block waiting at that moment once: changed
    // when a record was read or dropped.
    void checkForChangesWithResultBlock(ResultBlock block);
    static URLRequest propfindForURL(std::string url);
    void projectUpdateDidFinish(ZKWebDAVInUseProject& project, const std::optional<Error>& error);

private:
    void listingArrived(const Data& body, const std::optional<HTTPURLResponse>& response,
                        const std::optional<Error>& error);
    void checkCompleted(bool changed, const std::optional<Error>& error);

    friend class ZKWebDAVInUseProject;

    Ref<ZKServerAccount> account_;
    std::map<std::string, Ref<ZKWebDAVInUseProject>> projects_;
    std::vector<Ref<ZKWebDAVInUseProject>> reading_;  // records being read
    std::vector<ResultBlock> callbacks_;
    uint64_t projectUpdatesInProgress_ = 0;
};

} // namespace zk
