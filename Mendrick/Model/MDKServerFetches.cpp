// Reading bugs and their details: bug queries, counts, batched fetches of
// notes, change-log entries and attachments, attachment data, statistics and
// historical votes.
#include "Mendrick/Model/MDKServer.h"

#include "Mendrick/Model/MDKAttachment.h"
#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKChangeLogEntry.h"
#include "Mendrick/Model/MDKNote.h"
#include "Mendrick/Model/MDKOrderedRecords.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/MDKRelativeDate.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>

namespace zk {

namespace {

// Identifier lists are bound in chunks, well below the protocol's limit of
// 65535 parameters per statement.
constexpr size_t maximumListParameters = 10000;

std::vector<int> allColumns(const VSRecordClass& cls)
{
    std::vector<int> columns(cls.columns().size());
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i] = int(i);
    return columns;
}

const std::vector<int>& noteRowColumns()
{
    static const std::vector<int> columns = [] {
        MDKNote::sqlClass();
        return std::vector<int>{VSRecordClass::oidIndex, VSRecordClass::dateRecordAddedIndex,
                                VSRecordClass::dateUpdatedIndex, MDKNote::reporterEmailIndex, MDKNote::textIndex,
                                MDKNote::personOidIndex, MDKNote::bugOidIndex, MDKNote::isStickyIndex,
                                MDKNote::isDraftIndex, MDKNote::isObsoleteIndex, MDKNote::isMarkdownIndex};
    }();
    return columns;
}

constexpr const char* noteColumns = "r.OID, r.DATE_RECORD_ADDED, r.DATE_LAST_MODIFIED, r.REPORTER, r.CONTENT, "
                                    "r.OID_AUTHOR, r.OID_BUG, r.IS_STICKY, r.IS_DRAFT, r.IS_OBSOLETE, r.IS_MARKDOWN";

void applyValuesToNote(MDKNote& note, const VSPostgresResult& result, int row)
{
    auto rowDate = dateOf(result.value(row, 2));
    auto mine = note.dateUpdated();
    if (mine && rowDate && !(*mine < *rowDate))
        return;
    note.loadRow(result, row, noteRowColumns(), true);
}

Ref<MDKChangeLogEntry> entryFromRow(const VSPostgresResult& result, int row)
{
    auto entry = make<MDKChangeLogEntry>();
    entry->setBugOid(result.value(row, 0));
    entry->loadServerStateUsingBlock([&] {
        entry->setOid(result.value(row, 1));
        entry->setValueAt(MDKChangeLogEntry::dateIndex, result.value(row, 2));
        entry->setValueAt(MDKChangeLogEntry::authorOidIndex, result.value(row, 3));
        entry->setValueAt(MDKChangeLogEntry::keyIndex, result.value(row, 4));
        entry->setValueAt(MDKChangeLogEntry::changedValueIndex, result.value(row, 5));
        entry->setValueAt(MDKChangeLogEntry::oldValueIndex, result.value(row, 6));
    });
    return entry;
}

} // namespace

bool MDKServer::findBugsMatchingSQLQuery(const MDKSQLQuery& query, const FoundBugsBlock& completedBlock, Error* error)
{
    if (!readOnlyServer_)
        return fail(error, MDKErrorDomain, 0, "Not logged in to the bug database.");
    const VSRecordClass& cls = MDKBug::sqlClass();
    std::string sql = "SELECT " + cls.columnList("t0");
    for (const auto& extra : query.extra)
        sql += ", " + extra;
    sql += " FROM BUG t0";
    for (size_t i = 0; i < query.tables.size(); ++i)
        sql += ", " + query.tables[i] + " t" + std::to_string(i + 1);
    sql += " WHERE " + query.sql;
    Error failure;
    auto result = readOnlyServer_->execute(sql, query.parameters, &failure);
    if (!result) {
        logWarning("Bug query failed: " + failure.localizedDescription);
        if (error)
            *error = failure;
        return false;
    }
    int relevanceColumn = result->indexOfColumnNamed("RELEVANCE");
    std::map<int64_t, double> relevance;
    std::vector<Ref<MDKBug>> bugs;
    std::set<int64_t> met;
    auto columns = allColumns(cls);
    columns.resize(cls.columns().size()); // extra columns are not the bug's
    std::vector<int> rowColumns(size_t(result->columnCount()), -1);
    std::copy(columns.begin(), columns.end(), rowColumns.begin());
    for (int row = 0; row < result->rowCount(); ++row) {
        int64_t number = result->value(row, MDKBug::caseIntegerIndex).integerValue();
        if (!number)
            continue;
        if (relevanceColumn >= 0 && result->value(row, relevanceColumn).isNumber()) {
            double r = result->value(row, relevanceColumn).doubleValue();
            relevance[number] = std::max(relevance[number], r);
        }
        // A bug matching through several notes comes back once.
        if (!met.insert(number).second)
            continue;
        auto found = knownBugsByNumber_.find(number);
        Ref<MDKBug> bug;
        if (found != knownBugsByNumber_.end()) {
            bug = found->second;
            bug->loadRow(*result, row, rowColumns, bug->firstSave());
        } else {
            bug = make<MDKBug>(number);
            bug->loadRow(*result, row, rowColumns, true);
        }
        registerBug(bug);
        bugs.push_back(bug);
    }
    if (completedBlock)
        completedBlock(bugs, relevanceColumn >= 0 ? &relevance : nullptr);
    return true;
}

uint64_t MDKServer::countUnresolvedBugsInReferenceObject(const VSDatabaseObject& object)
{
    ValueArray statuses;
    for (const auto& status : {triageStatus(), reopenedStatus(), acknowledgedStatus(), openStatus(), verifyStatus()})
        if (status)
            statuses.push_back(status->oid());
    if (VSIsEmptyOid(object.oid()) || statuses.empty())
        return 0;
    std::string column;
    if (dynamic_cast<const MDKProject*>(&object))
        column = "OID_PROJECT";
    else if (auto* m = dynamic_cast<const MDKMilestone*>(&object))
        column = m->isMilestone() ? "OID_FIX_RELEASE" : "OID_BUG_RELEASE";
    else if (dynamic_cast<const MDKArea*>(&object))
        column = "OID_MODULE";
    else
        ZK_FATAL("Unknown reference object type");
    ValueArray parameters{object.oid()};
    parameters.insert(parameters.end(), statuses.begin(), statuses.end());
    uint64_t count = 0;
    auto op = make<VSPostgresOperation>("SELECT COUNT(*) FROM BUG WHERE ( NOT BUG.IS_CLOSED ) AND BUG." + column +
                                            " = $1 AND BUG.OID_STATUS IN (" +
                                            VSListOfPlaceholders(2, unsigned(statuses.size())) + ")",
                                        std::move(parameters));
    op->setResultHandler([&](const VSPostgresResult& result) { count = uint64_t(result.value(0, 0).integerValue()); });
    synchronouslyPerformTransactionBlock([&](VSPostgresTransaction& t) { t.enqueueOperation(op); }, nullptr);
    return count;
}

void MDKServer::performBatchedFetches(const std::function<void()>& block)
{
    bool outer = !batchingFetches_;
    batchingFetches_ = true;
    block();
    if (!outer)
        return;
    batchingFetches_ = false;
    fetchPendingNotes();
    fetchPendingChanges();
    fetchPendingAttachments();
}

void MDKServer::fetchNotesForBug(const MDKBug& bug, std::function<void(MDKNote&)> foundNote,
                                 std::function<void()> completedBlock)
{
    pendingNotes_.emplace_back(MDKKeyForOid(bug.oid()), MDKFetchNoteOperation{std::move(foundNote), std::move(completedBlock)});
    if (!batchingFetches_)
        fetchPendingNotes();
}

void MDKServer::fetchChangesForBug(const MDKBug& bug, std::function<void(MDKChangeLogEntry&)> foundEntry,
                                   std::function<void()> completedBlock)
{
    pendingChanges_.emplace_back(MDKKeyForOid(bug.oid()), MDKFetchChangeLogOperation{std::move(foundEntry), std::move(completedBlock)});
    if (!batchingFetches_)
        fetchPendingChanges();
}

void MDKServer::fetchAttachmentsForBug(const MDKBug& bug, std::map<MDKOidKey, Ref<MDKNote>> notesByOid,
                                       std::function<void(MDKAttachment&)> foundAttachment,
                                       std::function<void()> completedBlock)
{
    pendingAttachments_.emplace_back(
        MDKKeyForOid(bug.oid()), MDKFetchAttachmentOperation{std::move(notesByOid), std::move(foundAttachment), std::move(completedBlock)});
    if (!batchingFetches_)
        fetchPendingAttachments();
}

// Serves every waiting request of one kind with one query (in chunks of
// bound identifiers): takes the whole pending list, hands each row with the
// requests filed under the row's bug to `row`, calls every request's
// completion once, then serves what arrived meanwhile. A request made while
// a batch of its kind runs waits for the next batch.
template <class Operation, class RowHandler>
static void serveBatch(VSPostgresConnection* connection, std::vector<std::pair<MDKOidKey, Operation>>& pending,
                       bool& running, const std::string& sqlBefore, const std::string& sqlAfter, int bugColumn,
                       const RowHandler& row)
{
    while (!pending.empty() && !running) {
        running = true;
        std::vector<std::pair<MDKOidKey, Operation>> requests = std::move(pending);
        pending.clear();
        std::multimap<MDKOidKey, const Operation*> byBug;
        std::vector<MDKOidKey> keys;
        for (const auto& [key, request] : requests) {
            if (!key.empty() && byBug.find(key) == byBug.end())
                keys.push_back(key);
            byBug.emplace(key, &request);
        }
        std::vector<const Operation*> filed;
        for (size_t start = 0; start < keys.size() && connection; start += maximumListParameters) {
            const size_t count = std::min(maximumListParameters, keys.size() - start);
            ValueArray parameters;
            for (size_t i = 0; i < count; ++i)
                parameters.push_back(MDKOidForKey(keys[start + i]));
            Error error;
            auto result = connection->execute(sqlBefore + VSListOfPlaceholders(1, unsigned(count)) + sqlAfter,
                                              parameters, &error);
            if (!result) {
                logWarning("Batched fetch failed: " + error.localizedDescription);
                continue;
            }
            for (int r = 0; r < result->rowCount(); ++r) {
                auto range = byBug.equal_range(MDKKeyForOid(result->value(r, bugColumn)));
                filed.clear();
                for (auto it = range.first; it != range.second; ++it)
                    filed.push_back(it->second);
                if (!filed.empty())
                    row(*result, r, filed);
            }
        }
        for (auto& [key, request] : requests)
            if (request.completedBlock)
                request.completedBlock();
        running = false;
    }
}

void MDKServer::fetchPendingNotes()
{
    serveBatch(readOnlyServer_.get(), pendingNotes_, fetchingNotes_,
               std::string("SELECT ") + noteColumns + " from REPORT r where r.OID_BUG in (",
               ") ORDER BY r.DATE_RECORD_ADDED;", 6,
               [&](const VSPostgresResult& result, int row, const std::vector<const MDKFetchNoteOperation*>& filed) {
                   auto note = noteForOid(result.value(row, 0));
                   applyValuesToNote(*note, result, row);
                   for (const auto* request : filed)
                       if (request->foundNoteBlock)
                           request->foundNoteBlock(*note);
               });
}

void MDKServer::fetchPendingChanges()
{
    serveBatch(readOnlyServer_.get(), pendingChanges_, fetchingChanges_,
               "SELECT bl.OID_BUG, l.OID, l.LOG_DATE, l.OID_AUTHOR, l.KEY, l.NEW_VALUE, l.OLD_VALUE FROM LOG l, BUG_LOG bl "
               "WHERE bl.OID_BUG IN (",
               ") AND bl.OID_LOG = l.OID;", 0,
               [&](const VSPostgresResult& result, int row, const std::vector<const MDKFetchChangeLogOperation*>& filed) {
                   auto entry = entryFromRow(result, row);
                   for (const auto* request : filed)
                       if (request->foundChangeLogEntryBlock)
                           request->foundChangeLogEntryBlock(*entry);
               });
}

void MDKServer::fetchPendingAttachments()
{
    serveBatch(readOnlyServer_.get(), pendingAttachments_, fetchingAttachments_,
               "SELECT r.OID_BUG, a.DATE_LAST_MODIFIED, a.DATE_RECORD_ADDED, a.OID, a.OID_NOTE, a.ORDINAL FROM ATTACHMENT "
               "a, REPORT r WHERE r.OID_BUG in (",
               ") AND a.OID_NOTE = r.OID ORDER BY a.OID_NOTE, a.ORDINAL;", 0,
               [&](const VSPostgresResult& result, int row, const std::vector<const MDKFetchAttachmentOperation*>& filed) {
                   // With several requests for one bug the last one's notes decide.
                   const auto& notes = filed.back()->notesByOid;
                   auto note = notes.find(MDKKeyForOid(result.value(row, 4)));
                   if (note == notes.end())
                       return;
                   Ref<MDKAttachment> attachment = note->second->cachedAttachmentWithOid(result.value(row, 3));
                   if (!attachment)
                       attachment = make<MDKAttachment>();
                   attachment->loadServerStateUsingBlock([&] {
                       attachment->setDateUpdated(dateOf(result.value(row, 1)));
                       attachment->setDateRecordAdded(dateOf(result.value(row, 2)));
                       attachment->setOid(result.value(row, 3));
                       attachment->setNoteOid(result.value(row, 4));
                       attachment->setOrdinal(unsigned(result.value(row, 5).integerValue()));
                   });
                   for (const auto* request : filed)
                       if (request->foundAttachmentBlock)
                           request->foundAttachmentBlock(*attachment);
               });
}

std::optional<Data> MDKServer::fetchAttachmentData(const MDKAttachment& attachment, Error* error)
{
    if (!readOnlyServer_) {
        fail(error, MDKErrorDomain, 0, "Not logged in to the bug database.");
        return std::nullopt;
    }
    // The size is asked first, in the same statement, so that an attachment
    // too large for memory is refused without reading its bytes.
    auto result = readOnlyServer_->execute(
        "SELECT CASE WHEN octet_length(ZIP_DATA) <= $2 THEN ZIP_DATA END, octet_length(ZIP_DATA) FROM ATTACHMENT "
        "WHERE OID = $1",
        {attachment.oid(), Value((long long)maximumAttachmentBytes_)}, error);
    if (!result)
        return std::nullopt;
    if (result->rowCount() == 0 || result->value(0, 1).isNull()) {
        fail(error, MDKErrorDomain, 0, "The attachment has no data (it may have been removed).");
        return std::nullopt;
    }
    if (!result->value(0, 0).isData()) {
        fail(error, MDKErrorDomain, 0,
             "The attachment is too large to open (" + std::to_string(result->value(0, 1).integerValue()) + " bytes).");
        return std::nullopt;
    }
    return result->value(0, 0).dataValue();
}

void MDKServer::fetchNotesForAuthors(const std::vector<Ref<MDKPerson>>& authors, SystemDate sinceDate,
                                     std::function<void(const std::vector<Ref<MDKNote>>&)> handler)
{
    std::vector<Ref<MDKNote>> notes;
    if (readOnlyServer_ && !authors.empty()) {
        ValueArray parameters;
        for (const auto& a : authors)
            parameters.push_back(a->oid());
        parameters.push_back(Value(sinceDate));
        unsigned n = unsigned(authors.size());
        Error error;
        auto result = readOnlyServer_->execute(std::string("SELECT ") + noteColumns +
                                                   " from REPORT r where r.OID_AUTHOR IN (" + VSListOfPlaceholders(1, n) +
                                                   ") AND r.DATE_RECORD_ADDED >= $" + std::to_string(n + 1) +
                                                   " ORDER BY r.DATE_RECORD_ADDED;",
                                               parameters, &error);
        for (int row = 0; result && row < result->rowCount(); ++row) {
            auto note = noteForOid(result->value(row, 0));
            applyValuesToNote(*note, *result, row);
            notes.push_back(note);
        }
    }
    if (handler)
        handler(notes);
}

void MDKServer::fetchChangesForAuthors(const std::vector<Ref<MDKPerson>>& authors, SystemDate sinceDate,
                                       std::function<void(const std::vector<Ref<MDKChangeLogEntry>>&)> handler)
{
    std::vector<Ref<MDKChangeLogEntry>> entries;
    if (readOnlyServer_ && !authors.empty()) {
        ValueArray parameters;
        for (const auto& a : authors)
            parameters.push_back(a->oid());
        parameters.push_back(Value(sinceDate));
        unsigned n = unsigned(authors.size());
        Error error;
        auto result = readOnlyServer_->execute(
            "SELECT bl.OID_BUG, l.OID, l.LOG_DATE, l.OID_AUTHOR, l.KEY, l.NEW_VALUE, l.OLD_VALUE FROM LOG l, BUG_LOG bl "
            "WHERE bl.OID_LOG = l.OID AND l.OID_AUTHOR IN (" +
                VSListOfPlaceholders(1, n) + ") AND l.LOG_DATE >= $" + std::to_string(n + 1) + " ORDER BY l.LOG_DATE;",
            parameters, &error);
        for (int row = 0; result && row < result->rowCount(); ++row)
            entries.push_back(entryFromRow(*result, row));
    }
    if (handler)
        handler(entries);
}

void MDKServer::fetchStatsForReferenceOid(const Value& oid, SystemDate startDate, SystemDate endDate,
                                          std::function<void(MDKStat&)> foundStat, std::function<void()> completedBlock)
{
    if (readOnlyServer_) {
        Error error;
        auto result = readOnlyServer_->execute(
            "SELECT OID, DATE_RECORD_ADDED, OID_REFERENCE, OID_STATISTIC_TYPE, VALUE FROM STATISTIC WHERE OID_REFERENCE "
            "= $1 AND DATE_RECORD_ADDED >= $2 AND DATE_RECORD_ADDED < $3 ORDER BY DATE_RECORD_ADDED;",
            {oid, Value(startDate), Value(endDate)}, &error);
        auto columns = allColumns(MDKStat::sqlClass());
        for (int row = 0; result && row < result->rowCount(); ++row) {
            auto stat = make<MDKStat>();
            stat->loadRow(*result, row, columns, true);
            if (foundStat)
                foundStat(*stat);
        }
    }
    if (completedBlock)
        completedBlock();
}

void MDKServer::updateHistoricalReferenceDate()
{
    std::string period = defaults_.stringForKey("RecentVotesPeriod");
    if (period.empty())
        period = "90d";
    setHistoricalReferenceDate(MDKDateFromRelativeString("-" + period, SystemDate::now(), nullptr));
}

void MDKServer::setHistoricalReferenceDate(std::optional<SystemDate> date)
{
    if (date == historicalReferenceDate_)
        return;
    historicalReferenceDate_ = date;
    if (isLoggedIn_ || loginInProgress_)
        fetchHistoricalVotes();
}

void MDKServer::fetchHistoricalVotes()
{
    if (!historicalReferenceDate_ || !readOnlyServer_)
        return;
    Error error;
    auto result = readOnlyServer_->execute(
        "select bug_oid, case when old_value_history[1] ~ '^-?[0-9]{1,9}$' then cast(old_value_history[1] as integer) "
        "end as historical_votes from (select bug_log.oid_bug as "
        "bug_oid, array_agg(log.old_value order by log.log_date) as old_value_history from log, bug_log where "
        "log.key='votes' and log.log_date > $1 and bug_log.oid_log = log.oid group by bug_log.oid_bug) as "
        "historical_votes;",
        {Value(*historicalReferenceDate_)}, &error);
    if (!result) {
        logWarning("Error fetching historical votes: " + error.localizedDescription);
        return;
    }
    historicalVotesByOid_.clear();
    for (int row = 0; row < result->rowCount(); ++row)
        if (result->value(row, 1).isInteger())
            historicalVotesByOid_[MDKKeyForOid(result->value(row, 0))] = result->value(row, 1).integerValue();
}

std::optional<int64_t> MDKServer::historicalVotesForBug(const MDKBug& bug) const
{
    auto found = historicalVotesByOid_.find(MDKKeyForOid(bug.oid()));
    if (found == historicalVotesByOid_.end())
        return std::nullopt;
    return found->second;
}

} // namespace zk
