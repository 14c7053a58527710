// Search terms turned into a bug query: a condition over BUG (alias t0) and
// REPORT (alias t1, for full-text terms), with every value bound.
#include "Mendrick/Model/MDKCollection.h"

#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/MDKRelativeDate.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace zk {

const char* const MDKProjectKey = "project";
const char* const MDKAreaKey = "area";
const char* const MDKMilestoneKey = "milestone";
const char* const MDKBugReleaseKey = "bugRelease";
const char* const MDKAssignedKey = "assigned";
const char* const MDKStatusKey = "status";
const char* const MDKPriorityKey = "priority";
const char* const MDKSeverityKey = "severity";
const char* const MDKBugListKey = "bugList";
const char* const MDKClosedKey = "closed";
const char* const MDKApprovalStateKey = "approved";
const char* const MDKTitleSearchKey = "titleSearch";
const char* const MDKReporterSearchKey = "reporter";
const char* const MDKEditedAfterDateSearchKey = "dateEdited";
const char* const MDKEditedBeforeDateSearchKey = "editedBeforeDate";
const char* const MDKReportedAfterDateSearchKey = "reportedAfterDate";
const char* const MDKReportedBeforeDateSearchKey = "reportedBeforeDate";
const char* const MDKEditedByMePersonSearchKey = "editedByMePerson";
const char* const MDKEditedByMeAfterDateSearchKey = "editedByMeAfterDate";
const char* const MDKEditedByMeBeforeDateSearchKey = "editedByMeBeforeDate";
const char* const MDKDueAfterDateSearchKey = "dueAfterDate";
const char* const MDKDueBeforeDateSearchKey = "dueBeforeDate";
const char* const MDKShouldSearchEstimateKey = "shouldSearchEstimate";
const char* const MDKMinimumEstimateSearchKey = "minimumEstimate";
const char* const MDKMaximumEstimateSearchKey = "maximumEstimate";
const char* const MDKFullTextSearchKey = "fullTextSearch";
const char* const MDKShowMyDraftNotesKey = "hasDraftNotes";

namespace {

// The column of each record key, from a fixed list; the last is the bug number.
const std::map<std::string, std::string, std::less<>>& columnMap()
{
    static const std::map<std::string, std::string, std::less<>> map{
        {"project", "OID_PROJECT"},     {"area", "OID_MODULE"},        {"milestone", "OID_FIX_RELEASE"},
        {"bugRelease", "OID_BUG_RELEASE"}, {"assigned", "OID_OWNER"},  {"status", "OID_STATUS"},
        {"priority", "OID_PRIORITY"},   {"severity", "OID_SEVERITY"},  {"bugList", "REFERENCE_ID"},
    };
    return map;
}

// A record element as an identifier: nullopt means "no record".
std::optional<Data> recordElement(const Value& v)
{
    if (v.isData())
        return v.dataValue().empty() ? std::nullopt : std::optional(v.dataValue());
    if (!v.isString() || v.stringValue() == "VSNullToken")
        return std::nullopt;
    std::string_view text = v.stringValue();
    if (text.size() >= 3 && text.substr(0, 2) == "X'" && text.back() == '\'')
        text = text.substr(2, text.size() - 3);
    auto data = VSDataFromHexString(text);
    if (!data || data->empty())
        return std::nullopt;
    return data;
}

std::optional<bool> booleanElement(const Value& v)
{
    if (v.isNumber())
        return v.boolValue();
    if (v.isString()) {
        std::string s = v.stringValue();
        if (s == "1" || s == "YES" || s == "true" || s == "TRUE")
            return true;
        if (s == "0" || s == "NO" || s == "false" || s == "FALSE")
            return false;
    }
    return std::nullopt;
}

ValueArray arrayOf(const Value& v)
{
    if (v.isArray())
        return v.arrayValue();
    if (v.isNull())
        return {};
    return {v};
}

std::string textOf(const Value& v)
{
    if (v.isString())
        return v.stringValue();
    if (v.isNumber())
        return VSDescription(v);
    return {};
}

// The text of a to_tsquery expression for a user's full-text search: the
// pieces between "&" and "|" operators, each a quoted lexeme (with "!" kept
// in front) and escaped so that nothing the user types changes the
// expression's structure. Empty pieces are dropped with their operator.
std::string tsQueryText(std::string text)
{
    std::replace(text.begin(), text.end(), '\'', ' ');
    static const std::regex operators(R"(\s*[&|]\s*)");
    struct Piece {
        std::string text;
        std::string op; // the operator that follows it
    };
    std::vector<Piece> pieces;
    size_t start = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), operators), end; it != end; ++it) {
        pieces.push_back({text.substr(start, size_t(it->position()) - start), std::string(1, it->str().find('&') != std::string::npos ? '&' : '|')});
        start = size_t(it->position() + it->length());
    }
    pieces.push_back({text.substr(start), ""});
    auto quote = [](std::string_view s) {
        std::string out = "'";
        for (char c : s) {
            if (c == '\\')
                out += '\\';
            out += c;
        }
        return out + "'";
    };
    std::string out;
    std::string pendingOp;
    for (auto& piece : pieces) {
        std::string_view t = piece.text;
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
            t.remove_prefix(1);
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
            t.remove_suffix(1);
        bool negated = !t.empty() && t.front() == '!';
        if (negated) {
            t.remove_prefix(1);
            while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
                t.remove_prefix(1);
        }
        if (t.empty())
            continue;
        if (!out.empty())
            out += " " + pendingOp + " ";
        out += (negated ? "!" : "") + quote(t);
        pendingOp = piece.op.empty() ? "&" : piece.op;
    }
    return out;
}

struct Builder {
    ValueArray parameters;
    std::vector<std::string> conditions, fullTextConditions;
    std::vector<std::string> tables;
    std::vector<std::string> extra;

    std::string bind(const Value& value)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].type() == value.type() && parameters[i] == value)
                return "$" + std::to_string(i + 1);
        parameters.push_back(value);
        return "$" + std::to_string(parameters.size());
    }

    void failure(const std::string& message) { conditions.push_back("'error' = " + bind(Value(message))); }

    std::optional<SystemDate> date(const Value& text)
    {
        Error error;
        std::string s = textOf(text);
        auto date = MDKDateFromRelativeString(s, SystemDate::now(), &error);
        if (!date)
            failure("Unable to parse relative date \"" + s + "\"" +
                    (error.isSet() ? ": " + error.localizedDescription : std::string()));
        return date;
    }
};

} // namespace

MDKSQLQuery MDKCollection::sqlQueryForSearchTerms(const ValueDictionary& terms)
{
    Builder b;
    auto* server = MDKServer::sharedServerIfAny();
    std::optional<SystemDate> editedByMeAfter, editedByMeBefore, dueAfter, dueBefore;
    bool editedByMe = false, searchEstimate = false, drafts = false;
    Ref<MDKPerson> person = server && server->loggedInPerson() ? Ref<MDKPerson>(server->loggedInPerson()) : nullptr;
    std::string minimumEstimate, maximumEstimate;

    for (const auto& [key, value] : terms) {
        auto mapped = columnMap().find(key);
        if (mapped != columnMap().end()) {
            const std::string& column = mapped->second;
            bool isOid = column != "REFERENCE_ID";
            bool includeNone = false;
            std::vector<std::string> placeholders;
            auto addElement = [&](const Value& element) {
                if (isOid) {
                    if (element.isNull() || element.isString() || element.isData()) {
                        auto oid = recordElement(element);
                        if (oid)
                            placeholders.push_back(b.bind(Value(*oid)));
                        else
                            includeNone = true;
                    } else {
                        logWarning("Unexpected value type: " + VSDescription(element));
                    }
                    return;
                }
                if (element.isNull())
                    includeNone = true;
                else if (element.isString())
                    placeholders.push_back(b.bind(Value((long long)std::atoll(element.stringValue().c_str()))));
                else if (element.isNumber())
                    placeholders.push_back(b.bind(Value((long long)element.integerValue())));
            };
            for (const auto& element : arrayOf(value)) {
                if (element.isDictionary()) {
                    for (const auto& inner : element["values"].arrayValue())
                        addElement(inner);
                    continue;
                }
                addElement(element);
            }
            std::string qualified = "t0." + column;
            std::string condition;
            if (placeholders.size() == 1)
                condition = qualified + " = " + placeholders[0];
            else if (placeholders.size() > 1) {
                condition = qualified + " IN (";
                for (size_t i = 0; i < placeholders.size(); ++i)
                    condition += (i ? ", " : "") + placeholders[i];
                condition += ")";
            }
            if (includeNone)
                condition = condition.empty() ? qualified + " IS NULL" : "(" + qualified + " IS NULL OR " + condition + ")";
            if (!condition.empty())
                b.conditions.push_back(condition);
            continue;
        }
        if (key == MDKClosedKey || key == MDKApprovalStateKey) {
            bool anyTrue = false, anyFalse = false;
            for (const auto& element : arrayOf(value)) {
                auto flag = booleanElement(element);
                if (flag)
                    (*flag ? anyTrue : anyFalse) = true;
            }
            std::string column = key == MDKClosedKey ? "t0.IS_CLOSED" : "t0.IS_APPROVED";
            if (anyTrue != anyFalse)
                b.conditions.push_back(anyTrue ? column : "NOT " + column);
            continue;
        }
        if (key == MDKTitleSearchKey) {
            std::string text = textOf(value);
            if (!text.empty())
                b.conditions.push_back("UPPER(t0.TITLE) LIKE UPPER(" + b.bind(Value(VSQuoteSubstringForLike(text))) + ")");
            continue;
        }
        if (key == MDKReporterSearchKey) {
            std::string text = textOf(value);
            if (text.empty())
                continue;
            if (auto reporter = server ? server->personWithEmail(text) : nullptr)
                b.conditions.push_back("t0.OID_REPORTER = " + b.bind(reporter->oid()));
            else
                b.conditions.push_back("UPPER(t0.EXTERNAL_REPORTER_EMAIL) LIKE UPPER(" +
                                       b.bind(Value(VSQuoteSubstringForLike(text))) + ")");
            continue;
        }
        if (key == MDKEditedAfterDateSearchKey || key == MDKEditedBeforeDateSearchKey ||
            key == MDKReportedAfterDateSearchKey || key == MDKReportedBeforeDateSearchKey) {
            auto d = b.date(value);
            if (!d)
                continue;
            std::string column = key == MDKEditedAfterDateSearchKey || key == MDKEditedBeforeDateSearchKey
                                     ? "t0.DATE_LAST_MODIFIED"
                                     : "t0.DATE_RECORD_ADDED";
            bool after = key == MDKEditedAfterDateSearchKey || key == MDKReportedAfterDateSearchKey;
            b.conditions.push_back(column + (after ? " >= " : " < ") + b.bind(Value(*d)));
            continue;
        }
        if (key == MDKEditedByMeAfterDateSearchKey || key == MDKEditedByMeBeforeDateSearchKey) {
            auto d = b.date(value);
            (key == MDKEditedByMeAfterDateSearchKey ? editedByMeAfter : editedByMeBefore) = d;
            if (d)
                editedByMe = true;
            continue;
        }
        if (key == MDKDueAfterDateSearchKey || key == MDKDueBeforeDateSearchKey) {
            (key == MDKDueAfterDateSearchKey ? dueAfter : dueBefore) = b.date(value);
            continue;
        }
        if (key == MDKEditedByMePersonSearchKey) {
            std::string text = textOf(value);
            if (text.empty())
                continue;
            editedByMe = true;
            if (text == "me")
                person = server && server->loggedInPerson() ? Ref<MDKPerson>(server->loggedInPerson()) : nullptr;
            else if (!server)
                person = nullptr;
            else if (auto p = server->personWithEmail(text))
                person = p;
            else
                person = server->personNamed(text);
            continue;
        }
        if (key == MDKShouldSearchEstimateKey) {
            searchEstimate = booleanElement(value).value_or(false);
            continue;
        }
        if (key == MDKMinimumEstimateSearchKey || key == MDKMaximumEstimateSearchKey) {
            (key == MDKMinimumEstimateSearchKey ? minimumEstimate : maximumEstimate) = textOf(value);
            continue;
        }
        if (key == MDKFullTextSearchKey) {
            std::string text = textOf(value);
            if (text.empty())
                continue;
            if (b.tables.empty())
                b.tables.push_back("REPORT");
            std::string query = tsQueryText(text);
            if (query.empty()) {
                // Nothing searchable (only operators or blanks): nothing matches.
                b.fullTextConditions.push_back("FALSE");
                continue;
            }
            std::string placeholder = b.bind(Value(query));
            b.fullTextConditions.push_back("t1.OID_BUG = t0.OID AND t1.TEXT_SUMMARY @@ to_tsquery('english', " +
                                           placeholder + ")");
            b.extra.push_back("ts_rank(t1.TEXT_SUMMARY, to_tsquery('english', " + placeholder + ")) AS RELEVANCE");
            continue;
        }
        if (key == MDKShowMyDraftNotesKey) {
            drafts = booleanElement(value).value_or(false);
            continue;
        }
        logWarning("TODO: Implement search [" + key + "=" + VSDescription(value) + "]");
        b.failure("Need to implement search term [" + key + "]");
    }

    if (searchEstimate) {
        if (!minimumEstimate.empty() || !maximumEstimate.empty()) {
            b.conditions.push_back("t0.TIME_ESTIMATE IS NOT NULL");
            if (!minimumEstimate.empty())
                b.conditions.push_back("t0.TIME_ESTIMATE >= " + b.bind(Value(std::atof(minimumEstimate.c_str()))));
            if (!maximumEstimate.empty())
                b.conditions.push_back("t0.TIME_ESTIMATE <= " + b.bind(Value(std::atof(maximumEstimate.c_str()))));
        } else {
            b.conditions.push_back("t0.TIME_ESTIMATE IS NULL");
        }
    }
    Value personOid = person && !VSIsEmptyOid(person->oid()) ? person->oid() : Value(Data{});
    if (editedByMe) {
        std::string p = b.bind(personOid);
        SystemDate start = editedByMeAfter.value_or(SystemDate::fromUnixTime(0));
        std::string range = " >= " + b.bind(Value(start));
        auto inRange = [&](const std::string& column) {
            std::string c = column + range;
            if (editedByMeBefore)
                c += " AND " + column + " < " + b.bind(Value(*editedByMeBefore));
            return c;
        };
        b.conditions.push_back("t0.OID IN (SELECT bl.OID_BUG FROM BUG_LOG bl, LOG l WHERE bl.OID_LOG = l.OID AND " +
                               inRange("l.LOG_DATE") + " AND l.OID_AUTHOR = " + p +
                               " UNION SELECT r.OID_BUG FROM REPORT r WHERE " + inRange("r.DATE_RECORD_ADDED") +
                               " AND r.OID_AUTHOR = " + p + " UNION SELECT b.OID FROM BUG b WHERE " +
                               inRange("b.DATE_RECORD_ADDED") + " AND b.OID_REPORTER = " + p + ")");
    }
    if (dueAfter || dueBefore) {
        std::vector<std::string> dates;
        if (dueAfter)
            dates.push_back("t0.DATE_DUE >= " + b.bind(Value(*dueAfter)));
        if (dueBefore)
            dates.push_back("t0.DATE_DUE < " + b.bind(Value(*dueBefore)));
        std::string dateCondition;
        for (size_t i = 0; i < dates.size(); ++i)
            dateCondition += (i ? " AND " : "") + dates[i];
        std::vector<std::string> milestones;
        if (server) {
            auto inTerm = [&](const char* termKey, const Value& oid) {
                auto found = terms.find(termKey);
                if (found == terms.end())
                    return true;
                for (const auto& element : arrayOf(found->second))
                    if (auto e = recordElement(element); e && VSOidsEqual(Value(*e), oid))
                        return true;
                return false;
            };
            for (const auto& m : server->allMilestones()) {
                auto due = m->dueDate();
                if (!m->isActive() || !m->isMilestone() || !due || VSIsEmptyOid(m->oid()))
                    continue;
                if ((dueAfter && *due < *dueAfter) || (dueBefore && *dueBefore < *due))
                    continue;
                if (!inTerm(MDKMilestoneKey, m->oid()) || !inTerm(MDKProjectKey, m->projectOid()))
                    continue;
                milestones.push_back(b.bind(m->oid()));
            }
        }
        if (milestones.empty()) {
            b.conditions.push_back(dateCondition);
        } else {
            std::string list;
            for (size_t i = 0; i < milestones.size(); ++i)
                list += (i ? ", " : "") + milestones[i];
            b.conditions.push_back("((" + dateCondition + ") OR (t0.OID_FIX_RELEASE IN (" + list +
                                   ") AND t0.DATE_DUE IS NULL AND t0.IS_APPROVED))");
        }
    }
    if (drafts)
        b.conditions.push_back("t0.OID IN (SELECT r.OID_BUG FROM REPORT r WHERE r.IS_DRAFT AND r.OID_AUTHOR = " +
                               b.bind(personOid) + ")");
    for (auto& c : b.fullTextConditions)
        b.conditions.push_back(std::move(c));

    MDKSQLQuery query;
    if (b.conditions.empty())
        query.sql = "FALSE";
    for (size_t i = 0; i < b.conditions.size(); ++i)
        query.sql += (i ? " AND " : "") + b.conditions[i];
    query.parameters = std::move(b.parameters);
    query.tables = std::move(b.tables);
    query.extra = std::move(b.extra);
    return query;
}

} // namespace zk
