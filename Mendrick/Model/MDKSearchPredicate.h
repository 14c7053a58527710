#pragma once
// Search terms as a test of bug objects in memory (the SQL form runs the
// search in the database; this one filters bugs already loaded). Record
// terms match by the record's identity, as the SQL form binds them.

#include "Platform/Foundation/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class MDKBug;

// The names of the bug properties that record terms compare, by term key.
extern const char* const MDKProjectPredicateName;
extern const char* const MDKAreaPredicateName;
extern const char* const MDKMilestonePredicateName;
extern const char* const MDKAssignedPredicateName;
extern const char* const MDKStatusPredicateName;
extern const char* const MDKPriorityPredicateName;
extern const char* const MDKSeverityPredicateName;

class MDKBugPredicate {
public:
    // True when every term the predicate holds matches; a predicate of no
    // terms matches nothing.
    bool evaluate(const MDKBug& bug) const;
    // A readable form ("title CONTAINS \"crash\" AND statusString = ...").
    const std::string& predicateFormat() const { return format_; }

    static MDKBugPredicate forSearchTerms(const ValueDictionary& terms, bool includeDate, bool includeFullText);

private:
    std::vector<std::function<bool(const MDKBug&)>> conditions_;
    std::string format_;
};

// The property name a term key is compared under (the key itself for
// others).
std::string searchTermStorageKeyToPredicateKey(std::string_view key);
// A title search's words: split at white space; double quotes make a phrase
// (its white space runs one blank, two quotes one quote); no empty words.
std::vector<std::string> titleSearchWords(std::string_view text);

} // namespace zk
