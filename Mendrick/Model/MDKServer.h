#pragma once
// The one session of the bug model with the bug tracker's database: the
// connection settings and credentials, three connections (reads, updates,
// background updates), the login with its clock and schema checks, the
// registries that keep one object per database row, bug queries, batched
// fetches of notes, changes and attachments, and transactions.
//
// Statements run on the calling thread (see VSPostgresConnection), so a
// login, a fetch or a save has finished, handlers called, when its call
// returns. The model is used from one thread.

#include "Mendrick/Model/MDKFetchOperations.h"
#include "Mendrick/Model/MDKOid.h"
#include "Mendrick/Model/VSPostgresConnection.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/NetReachability.h"
#include "Platform/Foundation/RunLoop.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zk {

class MDKArea;
class MDKAttachment;
class MDKBug;
class MDKChangeLogEntry;
class MDKCollection;
class MDKMilestone;
class MDKNote;
class MDKPerson;
class MDKPriority;
class MDKProject;
class MDKSearchesGroup;
class MDKSeverity;
class MDKStat;
class MDKStatType;
class MDKStatus;
class SecretStore;
class UserDefaults;
class VSDatabaseObject;

extern const char* const MDKErrorDomain;
extern const char* const MDKServerDidLoginNotificationName;
extern const char* const MDKServerHadCommunicationErrorMessageKey;
extern const char* const MDKServerDidRefreshCollectionsNotificationName;
// Login progress: posted with the phase, the number of phases and a text.
extern const char* const MDKServerSetupProgressNotificationName;
extern const char* const MDKServerSetupProgressKey;
extern const char* const MDKServerSetupTotalKey;
extern const char* const MDKServerSetupProgressMessageKey;

// Codes of MDKErrorDomain raised by the session.
enum MDKServerErrorCode : long {
    MDKLoginError = 103,  // clock off by 30 s or more; nobody with the user's login name
    MDKSchemaError = 104, // the database's schema does not serve this client
};

// Who this client is: the application's name, identifier and versions. The
// identifier selects the VERSION rows of the schema check.
struct MDKClientInfo {
    std::string bundleName = "Zarvik";
    std::string bundleIdentifier = "com.varoworks.Zarvik";
    std::string shortVersion = "1.0";
    std::string bundleVersion = "1";
};

// The query dictionary of a bug search (see MDKCollection::sqlQueryForSearchTerms).
struct MDKSQLQuery {
    std::string sql;             // condition over BUG aliased t0 (and further tables t1 ...)
    ValueArray parameters;       // the values of $1, $2 ...
    std::vector<std::string> tables; // further tables after BUG, by table name (aliases t1, t2 ...)
    std::vector<std::string> extra;  // extra result columns
};

class MDKServer : public Object, public VFNetReachabilityDelegate {
public:
    using ConnectionErrorBlock = std::function<void(MDKServer&, const Error&, std::function<void()> callback)>;

    // The session reads its settings from `defaults` and the database
    // password from `secrets`; both must outlive it.
    MDKServer(UserDefaults& defaults, SecretStore& secrets, MDKClientInfo client = {});
    ~MDKServer() override;

    // The shared session; `sharedServer` also starts a login when none has
    // finished. Made from the standard defaults and secret store unless a
    // session was installed with setSharedServer.
    static MDKServer& sharedServer();
    static MDKServer& sharedServerWithAutoLogin(bool autoLogin);
    static void setSharedServer(Ref<MDKServer> server);
    static MDKServer* sharedServerIfAny();

    // Settings.
    std::string hostname() const;
    std::string databaseName() const;
    bool hasCredentials() const;
    bool isLoggedIn() const { return isLoggedIn_; }
    bool loginInProgress() const { return loginInProgress_; }
    bool isTestDatabase() const { return isTestDatabase_; }
    std::string localUsername() const;
    const MDKClientInfo& clientInfo() const { return client_; }
    UserDefaults& defaults() const { return defaults_; }

    // Login. The error block is told every connection failure with a
    // callback (or none) that retries when called.
    void setConnectionErrorBlock(ConnectionErrorBlock block) { connectionErrorBlock_ = std::move(block); }
    void autoLogin();
    void performBlockAfterLoggingIn(std::function<void()> block);
    // The last login failure, for callers without an error block.
    const Error& lastError() const { return lastError_; }

    VSPostgresConnection* readOnlyServer() const { return readOnlyServer_.get(); }
    VSPostgresConnection* updateConnection();
    VSPostgresConnection* backgroundUpdateServer();

    // Runs the block once the database host can be reached: at once when it
    // can, else when the watcher next finds it reachable. Without a block and
    // with the host unreachable the caller waits a second (a retry's pace).
    void performBlockWhenServerIsReachable(std::function<void()> block);
    void reachabilityDidUpdate(VFNetReachability& reachability, bool reachable, bool usingCell) override;
    VFNetReachability* serverReachability() const { return serverReachability_.get(); }
    // The periodic refresh: a one-shot timer of the interval
    // "MDKServerReferenceDataRefreshTimeInterval", armed again after each
    // refresh; from the first login on.
    void scheduleRefreshTimer();
    void refreshTimerFired();
    bool hasRefreshTimer() const { return refreshTimer_ != 0; }
    void postSetupProgress(unsigned phase, const std::string& status);

    // Reloads schema check, collections, reference data and last-seen dates.
    void refreshWithCompletionBlock(std::function<void()> completion);
    void refreshProjects(bool projects, bool users, std::function<void()> completedBlock);

    // Registries and lookups.
    MDKPerson* loggedInPerson() const { return loggedInPerson_.get(); }
    Ref<MDKPerson> personForOid(const Value& oid) const;
    Ref<MDKProject> projectForOid(const Value& oid) const;
    Ref<MDKMilestone> releaseForOid(const Value& oid);
    Ref<MDKArea> areaForOid(const Value& oid);
    Ref<MDKStatus> statusForOid(const Value& oid) const;
    Ref<MDKPriority> priorityForOid(const Value& oid) const;
    Ref<MDKSeverity> severityForOid(const Value& oid) const;
    Ref<MDKStatType> statTypeForOid(const Value& oid) const;

    std::vector<Ref<MDKPerson>> allPeople() const;
    std::vector<Ref<MDKPerson>> activePeople() const;
    std::vector<Ref<MDKProject>> allProjects() const;
    std::vector<Ref<MDKProject>> allActiveProjects();
    std::vector<Ref<MDKMilestone>> allMilestones() const;
    std::vector<Ref<MDKArea>> allAreas() const;
    std::vector<Ref<MDKStatus>> allStatuses() const;
    std::vector<Ref<MDKPriority>> allPriorities() const;
    std::vector<Ref<MDKSeverity>> allSeverities() const;
    std::vector<Ref<MDKStatType>> allStatTypes() const;
    std::vector<Ref<MDKPriority>> activePriorities() const;
    std::vector<Ref<MDKSeverity>> activeSeverities() const;

    Ref<MDKProject> projectNamed(std::string_view name) const;
    Ref<MDKPerson> personNamed(std::string_view name) const;
    Ref<MDKPerson> personWithEmail(std::string_view email) const;
    Ref<MDKStatus> statusNamed(std::string_view name) const;
    Ref<MDKPriority> priorityNamed(std::string_view name) const;
    Ref<MDKSeverity> severityNamed(std::string_view name) const;
    Ref<MDKStatType> statTypeNamed(std::string_view name) const;
    Ref<MDKProject> defaultProject() const;
    Ref<MDKPriority> defaultPriority() const;
    Ref<MDKSeverity> defaultSeverity() const;
    Ref<MDKStatus> triageStatus() const;
    Ref<MDKStatus> reopenedStatus() const;
    Ref<MDKStatus> acknowledgedStatus() const;
    Ref<MDKStatus> openStatus() const;
    Ref<MDKStatus> verifyStatus() const;
    Ref<MDKStatus> fixedStatus() const;
    Ref<MDKStatus> returnedStatus() const;
    std::map<std::string, Ref<MDKPerson>> activePersonByLogin() const;
    std::optional<SystemDate> lastSeenDateForBug(const MDKBug& bug) const;
    void setLastSeenDate(std::optional<SystemDate> date, const MDKBug& bug);
    // The organisation's own mail domain ("MDKInternalMailDomain", without "@").
    std::string internalMailDomain() const;

    void registerProject(const Ref<MDKProject>& project);
    void registerPerson(const Ref<MDKPerson>& person);
    void registerMilestone(const Ref<MDKMilestone>& milestone);
    void registerArea(const Ref<MDKArea>& area);
    void registerBug(const Ref<MDKBug>& bug);
    void registerNote(const Ref<MDKNote>& note);
    void registerCollection(const Ref<MDKCollection>& collection);
    void registerCollectionGroup(const Ref<MDKSearchesGroup>& group);

    Ref<MDKBug> bugNumber(int64_t number);
    Ref<MDKBug> knownBugForOid(const Value& oid) const;
    bool hasKnownBugForOid(const Value& oid) const;
    Ref<MDKNote> noteForOid(const Value& oid);
    Ref<MDKSearchesGroup> collectionGroupForOid(const Value& oid, bool createIfMissing);
    Ref<MDKCollection> collectionForOid(const Value& oid, bool createIfMissing, bool autoFetch = false);
    bool isStaleCollectionOid(const Value& oid) const { return staleCollectionOids_.count(MDKKeyForOid(oid)) > 0; }
    // Reloads the collection group of that identity (and the foreign
    // collections it names); the collection form refreshes the group too.
    void refreshCollectionGroupWithOid(const Value& oid, std::function<void()> completion);
    void refreshCollectionWithOid(const Value& oid, std::function<void()> completion);

    // Bug queries and batched fetches.
    using FoundBugsBlock = std::function<void(const std::vector<Ref<MDKBug>>&, const std::map<int64_t, double>* relevance)>;
    bool findBugsMatchingSQLQuery(const MDKSQLQuery& query, const FoundBugsBlock& completedBlock, Error* error = nullptr);
    uint64_t countUnresolvedBugsInReferenceObject(const VSDatabaseObject& object);
    void fetchNotesForBug(const MDKBug& bug, std::function<void(MDKNote&)> foundNote, std::function<void()> completedBlock);
    void fetchChangesForBug(const MDKBug& bug, std::function<void(MDKChangeLogEntry&)> foundEntry,
                            std::function<void()> completedBlock);
    void fetchAttachmentsForBug(const MDKBug& bug, std::map<MDKOidKey, Ref<MDKNote>> notesByOid,
                                std::function<void(MDKAttachment&)> foundAttachment, std::function<void()> completedBlock);
    // The zipped data of one attachment; refused (error, no data) beyond
    // `maxBytes` without reading the bytes.
    std::optional<Data> fetchAttachmentData(const MDKAttachment& attachment, Error* error);
    // Requests made inside the block wait and are then served together, one
    // query per kind for all their bugs.
    void performBatchedFetches(const std::function<void()>& block);
    void fetchPendingNotes();
    void fetchPendingChanges();
    void fetchPendingAttachments();
    void fetchNotesForAuthors(const std::vector<Ref<MDKPerson>>& authors, SystemDate sinceDate,
                              std::function<void(const std::vector<Ref<MDKNote>>&)> handler);
    void fetchChangesForAuthors(const std::vector<Ref<MDKPerson>>& authors, SystemDate sinceDate,
                                std::function<void(const std::vector<Ref<MDKChangeLogEntry>>&)> handler);
    void fetchStatsForReferenceOid(const Value& oid, SystemDate startDate, SystemDate endDate,
                                   std::function<void(MDKStat&)> foundStat, std::function<void()> completedBlock);

    // Historical votes (the recent-votes period, "RecentVotesPeriod").
    std::optional<SystemDate> historicalReferenceDate() const { return historicalReferenceDate_; }
    void setHistoricalReferenceDate(std::optional<SystemDate> date);
    std::optional<int64_t> historicalVotesForBug(const MDKBug& bug) const;
    void updateHistoricalReferenceDate();

    // Transactions on the update connection. The completion learns the
    // transaction's error (none when it committed).
    void performTransactionBlock(const std::function<void(VSPostgresTransaction&)>& block,
                                 const std::function<void(const Error*)>& completionBlock);
    bool synchronouslyPerformTransactionBlock(const std::function<void(VSPostgresTransaction&)>& block,
                                              const std::function<void(const Error&)>& errorBlock);
    // Saves the records in one transaction; false (the records keep their
    // edits) when it did not commit.
    bool synchronouslySaveObjects(const std::vector<Ref<VSDatabaseObject>>& objects,
                                  const std::function<void(const Error&)>& errorHandler);

    // Collections (refresh of the logged-in person's collections and groups).
    void refreshCollectionsWithCompletionBlock(std::function<void()> completion);
    void refreshPendingCollections();
    void addPendingRefreshForCollectionOid(const Value& oid);

    // Largest attachment read into memory, and largest archived property
    // list read from a column.
    static constexpr uint64_t defaultMaximumAttachmentBytes = uint64_t(512) << 20;
    uint64_t maximumAttachmentBytes() const { return maximumAttachmentBytes_; }
    void setMaximumAttachmentBytes(uint64_t bytes) { maximumAttachmentBytes_ = bytes; }
    static constexpr size_t maximumArchiveBytes = size_t(1) << 20;

private:
    struct Private;
    void startLogin();
    bool establishConnection();
    void continueLogin();
    bool checkTime();
    bool checkSchema();
    void finishLogin();
    void postConnectionError(const Error& error, std::function<void()> callback);
    Ref<VSPostgresConnection> makeConnection(const char* role, bool readOnly);
    std::string password() const;
    std::string username() const;
    void fetchUsers();
    void refreshBugAttributeValues();
    void findLoggedInPerson();
    void fetchHistoricalVotes();
    void refreshCollectionsFromConnection(const std::string& condition, const ValueArray& arguments);
    void refreshCollectionGroups(const std::string& condition, const ValueArray& arguments);
    void cleanUpCollections(const std::vector<Ref<MDKSearchesGroup>>& groups);

    UserDefaults& defaults_;
    SecretStore& secrets_;
    MDKClientInfo client_;
    ConnectionErrorBlock connectionErrorBlock_;
    Error lastError_;
    Ref<VSPostgresConnection> readOnlyServer_, updateConnection_, backgroundUpdateServer_;
    bool isLoggedIn_ = false, loginInProgress_ = false, isTestDatabase_ = false;
    Ref<MDKPerson> loggedInPerson_;
    std::vector<std::function<void()>> loginCompleteBlocks_;

    template <class T> using Registry = std::map<MDKOidKey, Ref<T>>;
    Registry<MDKPerson> persons_;
    Registry<MDKProject> projects_;
    Registry<MDKMilestone> releases_;
    Registry<MDKArea> areas_;
    Registry<MDKStatus> statuses_;
    Registry<MDKPriority> priorities_;
    Registry<MDKSeverity> severities_;
    Registry<MDKStatType> statTypes_;
    std::vector<Ref<MDKProject>> activeProjects_;
    bool activeProjectsValid_ = false;
    std::map<int64_t, Ref<MDKBug>> knownBugsByNumber_;
    Registry<MDKBug> knownBugsByOid_;
    Registry<MDKNote> knownNotesByOid_;
    Registry<MDKSearchesGroup> knownCollectionGroupsByOid_;
    Registry<MDKCollection> knownCollectionsByOid_;
    std::set<MDKOidKey> staleCollectionOids_;
    std::vector<Value> pendingRefreshCollectionOids_;

    // Requests waiting for the next batch of their kind, by bug identity.
    std::vector<std::pair<MDKOidKey, MDKFetchNoteOperation>> pendingNotes_;
    std::vector<std::pair<MDKOidKey, MDKFetchChangeLogOperation>> pendingChanges_;
    std::vector<std::pair<MDKOidKey, MDKFetchAttachmentOperation>> pendingAttachments_;
    bool fetchingNotes_ = false, fetchingChanges_ = false, fetchingAttachments_ = false;
    bool batchingFetches_ = false;

    void performReachabilityBlocks();
    Ref<VFNetReachability> serverReachability_;
    std::mutex reachabilityBlocksLock_;
    std::vector<std::function<void()>> reachabilityBlocks_;
    bool hasFirstReachableUpdate_ = false;
    RunLoop::TimerId refreshTimer_ = 0;

    uint64_t maximumAttachmentBytes_ = defaultMaximumAttachmentBytes;
    std::optional<SystemDate> historicalReferenceDate_;
    std::map<MDKOidKey, int64_t> historicalVotesByOid_;
};

} // namespace zk
