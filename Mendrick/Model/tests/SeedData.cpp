#include "SeedData.h"

#include "Mendrick/Model/VSSQL.h"
#include "Platform/Unzip/VUZipArchive.h"

#include <random>

namespace zk::testing {

namespace {

// Inserts rows in statements of many rows each, every value bound.
bool insertRows(VSPostgresConnection& c, const std::string& table, const std::vector<std::string>& columns,
                const std::vector<ValueArray>& rows, Error* error)
{
    const size_t perStatement = std::max<size_t>(1, 20000 / columns.size());
    std::string names;
    for (size_t i = 0; i < columns.size(); ++i)
        names += (i ? ", " : "") + columns[i];
    for (size_t start = 0; start < rows.size(); start += perStatement) {
        size_t end = std::min(rows.size(), start + perStatement);
        std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES ";
        ValueArray parameters;
        for (size_t r = start; r < end; ++r) {
            sql += r > start ? ", (" : "(";
            for (size_t i = 0; i < columns.size(); ++i) {
                parameters.push_back(rows[r][i]);
                sql += (i ? ", $" : "$") + std::to_string(parameters.size());
            }
            sql += ")";
        }
        if (!c.execute(sql, parameters, error))
            return false;
    }
    return true;
}

Value oid() { return Value(VSGenerateUniqueId()); }

} // namespace

bool seedBugDatabase(VSPostgresConnection& c, const SeedOptions& options, Error* error)
{
    std::mt19937 random(options.seed);
    SystemDate now = SystemDate::now();
    auto daysAgo = [&](double days) { return Value(now.dateByAddingTimeInterval(-days * 86400)); };

    // People: the local user first.
    struct PersonSeed { const char* login; const char* name; const char* email; bool active; };
    const PersonSeed peopleSeeds[] = {{seedLogin, "Tess Tester", "tester@example.com", true},
                                      {"alice", "Alice Archer", "alice@example.com", true},
                                      {"bob", "Bob Baker", "bob@example.com", true},
                                      {"carol", "Carol Cole", "carol@example.com", false}};
    std::vector<Value> people;
    std::vector<ValueArray> rows;
    for (const auto& p : peopleSeeds) {
        people.push_back(oid());
        rows.push_back({people.back(), daysAgo(400), daysAgo(400), Value(p.name), Value(p.active), Value(p.email), Value(p.login)});
    }
    if (!insertRows(c, "USER_", {"OID", "DATE_RECORD_ADDED", "DATE_LAST_MODIFIED", "FULL_NAME", "IS_ACTIVE", "EMAIL_ADDRESS", "LOGIN_NAME"}, rows, error))
        return false;

    auto ordered = [&](const char* table, std::vector<std::string> names, std::vector<Value>& oids) {
        std::vector<ValueArray> r;
        for (size_t i = 0; i < names.size(); ++i) {
            oids.push_back(oid());
            r.push_back({oids.back(), daysAgo(400), daysAgo(400), Value(names[i]), Value(true), Value(int(i + 1))});
        }
        return insertRows(c, table, {"OID", "DATE_RECORD_ADDED", "DATE_LAST_MODIFIED", "NAME", "IS_ACTIVE", "ORDINAL"}, r, error);
    };
    std::vector<Value> statuses, priorities, severities;
    if (!ordered("STATUS", {"New", "Reopened", "Acknowledged", "Open", "Verify", "Fixed", "Dropped", "Superseded"}, statuses) ||
        !ordered("PRIORITY", {"1 Urgent", "2 High", "3 Normal", "4 Low"}, priorities) ||
        !ordered("SEVERITY", {"Crash", "Major", "Minor", "Cosmetic"}, severities))
        return false;

    // Projects, with a milestone "2.0", a milestone "2.1", a release "1.0" and
    // the areas "General" and "Engine"; "Archive" is read-only.
    Value zarvik = oid(), archive = oid();
    Value release10 = oid(), milestone20 = oid(), milestone21 = oid(), archiveRelease = oid();
    rows = {{zarvik, daysAgo(400), daysAgo(400), Value("Zarvik"), Value(true), release10, Value(false)},
            {archive, daysAgo(400), daysAgo(400), Value("Archive"), Value(true), archiveRelease, Value(true)}};
    if (!insertRows(c, "PROJECT", {"OID", "DATE_RECORD_ADDED", "DATE_LAST_MODIFIED", "NAME", "IS_ACTIVE", "OID_CURRENT_RELEASE", "IS_READONLY"}, rows, error))
        return false;
    rows = {{release10, daysAgo(300), daysAgo(300), Value("1.0"), Value(true), zarvik, Value()},
            {milestone20, daysAgo(300), daysAgo(300), Value("TARGET: 2.0"), Value(true), zarvik, daysAgo(-30)},
            {milestone21, daysAgo(300), daysAgo(300), Value("TARGET: 2.1"), Value(true), zarvik, daysAgo(-90)},
            {archiveRelease, daysAgo(300), daysAgo(300), Value("0.9"), Value(true), archive, Value()}};
    if (!insertRows(c, "RELEASE", {"OID", "DATE_RECORD_ADDED", "DATE_LAST_MODIFIED", "NAME", "IS_ACTIVE", "OID_PROJECT", "AVAILABLE_DATE"}, rows, error))
        return false;
    Value general = oid(), engine = oid(), archiveGeneral = oid();
    rows = {{general, daysAgo(300), daysAgo(300), Value("General"), Value(true), zarvik},
            {engine, daysAgo(300), daysAgo(300), Value("Engine"), Value(true), zarvik},
            {archiveGeneral, daysAgo(300), daysAgo(300), Value("General"), Value(true), archive}};
    if (!insertRows(c, "MODULE", {"OID", "DATE_RECORD_ADDED", "DATE_LAST_MODIFIED", "NAME", "IS_ACTIVE", "OID_PROJECT"}, rows, error))
        return false;

    // Bugs with notes, attachments and history.
    const char* words[] = {"crash", "scheduling", "calendar", "export", "resource", "baseline", "printing",
                           "leveling", "timeline", "import", "filter", "outline", "gantt", "budget"};
    std::vector<ValueArray> bugs, notes, attachments, logs, links;
    Data attachmentZip;
    {
        VUZipArchive zip;
        Error zipError;
        Data bytes(2048);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7);
        (void)zip.appendData(bytes, "trace.txt", now, &zipError);
        attachmentZip = zip.close(&zipError).value_or(Data{});
    }
    for (int i = 0; i < options.bugs; ++i) {
        Value bugOid = oid();
        bool inMilestone = i < options.milestoneBugs;
        double age = 1 + double(random() % 200);
        std::string title = std::string(words[random() % 14]) + " " + words[random() % 14] + " problem " + std::to_string(i);
        size_t statusIndex = random() % statuses.size();
        bool closed = statusIndex >= 5 && random() % 2;
        Value owner = people[random() % 3];
        bugs.push_back({bugOid, daysAgo(age), daysAgo(age / 2), daysAgo(age), daysAgo(age), Value(closed),
                        release10, inMilestone ? milestone20 : (i % 3 ? milestone21 : Value()), i % 2 ? general : engine,
                        owner, priorities[random() % priorities.size()], zarvik, people[random() % 4],
                        severities[random() % severities.size()], statuses[statusIndex], Value(1000 + i),
                        Value(double(random() % 40) / 2), Value(title), Value(int(random() % 10)),
                        Value(double(random() % 10) / 2)});
        for (int n = 0; n < options.notesPerBug; ++n) {
            Value noteOid = oid();
            std::string text = "Note " + std::to_string(n) + " of bug " + std::to_string(1000 + i) + ": the " +
                               words[random() % 14] + " and the " + words[random() % 14] + " misbehave.";
            notes.push_back({noteOid, daysAgo(age - n * 0.1), daysAgo(age - n * 0.1), Value(text), people[random() % 3],
                             bugOid, Value(false), Value(false)});
            if (n == 0 && options.attachmentEvery > 0 && i % options.attachmentEvery == 0)
                attachments.push_back({oid(), daysAgo(age), daysAgo(age), Value(attachmentZip), noteOid, Value(0)});
        }
        if (options.historyEvery > 0 && i % options.historyEvery == 0) {
            Value logOid = oid();
            logs.push_back({logOid, daysAgo(age / 2), Value("status"), Value("Open"), Value("New"), people[1]});
            links.push_back({bugOid, logOid});
        }
    }
    if (!insertRows(c, "BUG", {"OID", "DATE_RECORD_ADDED", "DATE_LAST_MODIFIED", "DATE_BEGAN_STATUS", "DATE_REPORTED",
                               "IS_CLOSED", "OID_BUG_RELEASE", "OID_FIX_RELEASE", "OID_MODULE", "OID_OWNER", "OID_PRIORITY",
                               "OID_PROJECT", "OID_REPORTER", "OID_SEVERITY", "OID_STATUS", "REFERENCE_ID",
                               "TIME_ESTIMATE", "TITLE", "VOTES", "TIME_SPENT"},
                    bugs, error) ||
        !insertRows(c, "REPORT", {"OID", "DATE_RECORD_ADDED", "DATE_LAST_MODIFIED", "CONTENT", "OID_AUTHOR", "OID_BUG",
                                  "IS_DRAFT", "IS_STICKY"},
                    notes, error) ||
        !insertRows(c, "ATTACHMENT", {"OID", "DATE_RECORD_ADDED", "DATE_LAST_MODIFIED", "ZIP_DATA", "OID_NOTE", "ORDINAL"},
                    attachments, error) ||
        !insertRows(c, "LOG", {"OID", "LOG_DATE", "KEY", "NEW_VALUE", "OLD_VALUE", "OID_AUTHOR"}, logs, error) ||
        !insertRows(c, "BUG_LOG", {"OID_BUG", "OID_LOG"}, links, error))
        return false;
    return bool(c.execute("SELECT setval('REFERENCE_ID_SEQUENCE', $1)", {Value(1000 + options.bugs)}, error));
}

} // namespace zk::testing
