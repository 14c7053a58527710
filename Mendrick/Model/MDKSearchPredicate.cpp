#include "Mendrick/Model/MDKSearchPredicate.h"

#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKNote.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKProject.h"
#include "Mendrick/Model/VSSQL.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cctype>
#include <map>

namespace zk {

const char* const MDKProjectPredicateName = "project.name";
const char* const MDKAreaPredicateName = "area.name";
const char* const MDKMilestonePredicateName = "milestone.name";
const char* const MDKAssignedPredicateName = "assignedPerson.name";
const char* const MDKStatusPredicateName = "statusString";
const char* const MDKPriorityPredicateName = "priority";
const char* const MDKSeverityPredicateName = "severity";

namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Case and diacritic insensitive form for CONTAINS[cd].
std::string folded(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    unicode.foldCase();
    icu::UnicodeString plain;
    if (U_SUCCESS(status))
        unicode = decompose->normalize(unicode, status);
    for (int32_t i = 0; i < unicode.length(); ++i)
        if (u_getCombiningClass(unicode.charAt(i)) == 0)
            plain.append(unicode.charAt(i));
    std::string out;
    plain.toUTF8String(out);
    return out;
}

bool containsFolded(std::string_view text, std::string_view needle) { return folded(text).find(folded(needle)) != std::string::npos; }

// The record a record term compares, by its search value (its identity, or
// the null token for none).
Value recordValue(const MDKBug& bug, std::string_view key)
{
    auto value = [](const auto& record) { return record ? record->searchForValue() : Value("VSNullToken"); };
    if (key == MDKProjectKey) return value(bug.project());
    if (key == MDKAreaKey) return value(bug.area());
    if (key == MDKMilestoneKey) return value(bug.milestone());
    if (key == MDKBugReleaseKey) return value(bug.bugRelease());
    if (key == MDKAssignedKey) return value(bug.assignedPerson());
    if (key == MDKStatusKey) return value(bug.status());
    if (key == MDKPriorityKey) return value(bug.priority());
    if (key == MDKSeverityKey) return value(bug.severity());
    return {};
}

bool isDateKey(std::string_view key)
{
    return key == MDKEditedAfterDateSearchKey || key == MDKEditedBeforeDateSearchKey ||
           key == MDKReportedAfterDateSearchKey || key == MDKReportedBeforeDateSearchKey ||
           key == MDKEditedByMeAfterDateSearchKey || key == MDKEditedByMeBeforeDateSearchKey;
}

std::string quoted(const Value& value)
{
    if (value.isString())
        return "\"" + value.stringValue() + "\"";
    return VSDescription(value);
}

} // namespace

std::string searchTermStorageKeyToPredicateKey(std::string_view key)
{
    static const std::map<std::string, const char*, std::less<>> names{
        {"project", MDKProjectPredicateName},   {"area", MDKAreaPredicateName},
        {"milestone", MDKMilestonePredicateName}, {"assigned", MDKAssignedPredicateName},
        {"status", MDKStatusPredicateName},     {"priority", MDKPriorityPredicateName},
        {"severity", MDKSeverityPredicateName}};
    auto found = names.find(key);
    return found == names.end() ? std::string(key) : found->second;
}

std::vector<std::string> titleSearchWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool inPhrase = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            if (inPhrase && i + 1 < text.size() && text[i + 1] == '"') {
                word += '"';
                ++i;
                continue;
            }
            inPhrase = !inPhrase;
            continue;
        }
        if (isSpace(c)) {
            if (inPhrase) {
                if (!word.empty() && word.back() != ' ')
                    word += ' ';
            } else if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
            continue;
        }
        word += c;
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

MDKBugPredicate MDKBugPredicate::forSearchTerms(const ValueDictionary& terms, bool includeDate, bool includeFullText)
{
    // The date terms belong to the SQL form; the include-dates flag does not
    // keep the other terms out (that would make every predicate false).
    (void)includeDate;
    MDKBugPredicate predicate;
    std::vector<std::string> formats;
    for (const auto& [key, value] : terms) {
        if (isDateKey(key))
            continue;
        if (key == MDKTitleSearchKey) {
            std::vector<std::string> words = titleSearchWords(value.isString() ? value.stringValue() : std::string());
            if (words.empty())
                continue;
            std::string format;
            for (const auto& w : words)
                format += (format.empty() ? "" : " OR ") + std::string("title CONTAINS \"") + w + "\"";
            formats.push_back(words.size() > 1 ? "(" + format + ")" : format);
            predicate.conditions_.push_back([words](const MDKBug& bug) {
                const std::string title = bug.title();
                for (const auto& w : words)
                    if (title.find(w) != std::string::npos)
                        return true;
                return false;
            });
            continue;
        }
        if (key == MDKFullTextSearchKey) {
            if (!includeFullText || !value.isString() || value.stringValue().empty())
                continue;
            const std::string text = value.stringValue();
            formats.push_back("(title CONTAINS \"" + text + "\" OR (SUBQUERY(events, $x, $x.text CONTAINS[cd] \"" + text +
                              "\").@count != 0))");
            predicate.conditions_.push_back([text](const MDKBug& bug) {
                if (bug.title().find(text) != std::string::npos)
                    return true;
                for (MDKEvent* event : const_cast<MDKBug&>(bug).events())
                    if (auto* note = dynamic_cast<MDKNote*>(event); note && containsFolded(note->text(), text))
                        return true;
                return false;
            });
            continue;
        }
        if (!value.isArray())
            continue;
        if (key == MDKBugListKey) {
            std::vector<int64_t> numbers;
            for (const Value& v : value.arrayValue())
                numbers.push_back(v.isString() ? std::strtoll(v.stringValue().c_str(), nullptr, 10) : v.integerValue());
            formats.push_back("caseNumber IN " + VSDescription(value));
            predicate.conditions_.push_back([numbers](const MDKBug& bug) {
                return std::find(numbers.begin(), numbers.end(), bug.caseInteger()) != numbers.end();
            });
            continue;
        }
        // The values of one term are alternatives, as in the SQL form's IN.
        const std::string name = searchTermStorageKeyToPredicateKey(key);
        std::string format;
        std::vector<std::function<bool(const MDKBug&)>> alternatives;
        for (const Value& v : value.arrayValue()) {
            format += (format.empty() ? "" : " OR ") + name + " = " + quoted(v);
            if (key == MDKClosedKey || key == MDKApprovalStateKey) {
                const bool wanted = v.isString() ? v.stringValue() != "0" && v.stringValue() != "NO" : v.boolValue();
                const bool closed = key == MDKClosedKey;
                alternatives.push_back(
                    [wanted, closed](const MDKBug& bug) { return (closed ? bug.isClosed() : bug.isApproved()) == wanted; });
            } else {
                const std::string term = key;
                alternatives.push_back([term, v](const MDKBug& bug) {
                    const Value own = recordValue(bug, term);
                    return own.isData() && v.isData() ? VSOidsEqual(own, v) : own == v;
                });
            }
        }
        if (alternatives.empty())
            continue;
        formats.push_back(alternatives.size() > 1 ? "(" + format + ")" : format);
        predicate.conditions_.push_back([alternatives](const MDKBug& bug) {
            for (const auto& alternative : alternatives)
                if (alternative(bug))
                    return true;
            return false;
        });
    }
    for (const auto& f : formats)
        predicate.format_ += (predicate.format_.empty() ? "" : " AND ") + f;
    if (predicate.format_.empty())
        predicate.format_ = "FALSEPREDICATE";
    return predicate;
}

bool MDKBugPredicate::evaluate(const MDKBug& bug) const
{
    if (conditions_.empty())
        return false;
    for (const auto& condition : conditions_)
        if (!condition(bug))
            return false;
    return true;
}

} // namespace zk
