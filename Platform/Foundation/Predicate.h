#pragma once
// A restricted query over an object's values, as saved filters hold it:
// "effort > 28800 AND title CONTAINS[c] 'design'".
//
// A predicate is an immutable tree held by Ref<Predicate>: comparisons of two
// expressions (a key path, a key path's element count, or a constant), the
// compounds AND, OR and NOT, and the constant predicates TRUEPREDICATE and
// FALSEPREDICATE. There are no function calls, variables, subqueries or
// casts other than the date constant CAST(seconds, "NSDate"), so a predicate
// read from a file can only read key paths of the object it is given.
//
// Text form (predicateFormat() writes it, predicateWithFormat() reads it;
// reading the written text gives an equal predicate):
//   predicate  := or
//   or         := and (("OR" | "||") and)*
//   and        := not (("AND" | "&&") not)*
//   not        := ("NOT" | "!") not | "(" or ")" | "TRUEPREDICATE"
//               | "FALSEPREDICATE" | comparison
//   comparison := [("ANY" | "SOME" | "ALL" | "NONE")] expr operator expr
//   operator   := ("==" | "=" | "!=" | "<>" | "<" | "<=" | "=<" | ">" | ">="
//               | "=>" | "BEGINSWITH" | "ENDSWITH" | "CONTAINS" | "LIKE"
//               | "MATCHES" | "IN" | "BETWEEN") ["[c]" | "[d]" | "[cd]"]
//   expr       := keypath ["[SIZE]"] | number | string | "YES" | "NO"
//               | "TRUE" | "FALSE" | "NIL" | "NULL" | date
//               | "{" [scalar ("," scalar)*] "}" | "%@" | "%K"
//   keypath    := component ("." component)*, a component being an
//                 identifier, "#" and a reserved word used as a key, or
//                 one of "@count", "@sum", "@min", "@max"
//   date       := "CAST" "(" number "," "NSDate" in quotes ")"
// Keywords are case-insensitive; strings take '...' or "..." with the
// escapes \\ \" \' \n \r \t \0 and \uXXXX. "NONE p" reads as NOT (ANY p).
// "%@" takes the next argument as a constant and "%K" as a key path.
//
// Evaluation reads key paths with valueForKeyPath. Numbers (and booleans)
// compare numerically, strings by code point unless [c] (case folding) or
// [d] (diacritics removed) is given, dates by instant; null equals only
// null and is neither less nor greater than anything; values of different
// kinds are unequal and unordered. ANY and ALL apply the comparison to each
// element of an array on the left (a null left is empty, another value is
// one element). CONTAINS of an array tests membership; IN tests membership
// in an array, or a substring of a string. LIKE matches "*" and "?"
// wildcards; MATCHES a regular expression (ECMAScript syntax) against the
// whole string, run by a matcher of polynomial time, with the pattern and
// the string limited in length (a longer string never matches) and counted
// repetitions below 100; a pattern that does not compile matches nothing.
// [c] folds case in MATCHES for ASCII letters only.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

struct Error;
class VFObject;

enum class PredicateOperatorType {
    LessThan,
    LessThanOrEqualTo,
    GreaterThan,
    GreaterThanOrEqualTo,
    EqualTo,
    NotEqualTo,
    Matches,
    Like,
    BeginsWith,
    EndsWith,
    In,
    Contains,
    Between,
};

enum class ComparisonPredicateModifier { Direct, Any, All };

// Flags of a comparison; strings are compared as they stand without them.
enum ComparisonPredicateOptions : unsigned {
    CaseInsensitivePredicateOption = 1,       // [c]
    DiacriticInsensitivePredicateOption = 2,  // [d]
};

// One side of a comparison. A plain value; Predicate::comparison checks it.
class PredicateExpression {
public:
    enum class Type { ConstantValue, KeyPath, Count };

    // A constant: null, a boolean, an integer, a finite real, a string, a
    // date, or an array of those.
    static PredicateExpression constant(Value value);
    // A dotted key path ("assignedResources.name").
    static PredicateExpression keyPath(std::string keyPath);
    // The number of elements of the array at a key path ("keyPath[SIZE]"):
    // 0 for null, the entries of a dictionary; null for anything else.
    static PredicateExpression count(std::string keyPath);

    Type type() const { return type_; }
    const Value& constantValue() const { return constant_; }
    const std::string& keyPath() const { return keyPath_; }

    bool isValid() const;
    std::string format() const;

    friend bool operator==(const PredicateExpression& a, const PredicateExpression& b)
    {
        return a.type_ == b.type_ && a.keyPath_ == b.keyPath_ && a.constant_ == b.constant_;
    }

private:
    Type type_ = Type::ConstantValue;
    std::string keyPath_;
    Value constant_;
};

class Predicate : public RefCounted {
public:
    enum class Type { True, False, Comparison, And, Or, Not };

    // Limits that keep a predicate from a file cheap to read and to run:
    // nesting of compounds, the length of a format text, and the lengths of
    // a MATCHES pattern and of the strings it is run on.
    static constexpr size_t maximumDepth = 64;
    static constexpr size_t maximumFormatLength = 64 * 1024;
    static constexpr size_t maximumPatternLength = 256;
    static constexpr size_t maximumMatchedLength = 4096;

    static constexpr const char* errorDomain = "PredicateErrorDomain";
    enum ErrorCode : long { SyntaxError = 1, TooDeepError = 2, TooLongError = 3, ArgumentError = 4 };

    // The shared constant predicates.
    static Ref<Predicate> truePredicate();
    static Ref<Predicate> falsePredicate();

    // Null when an expression is not valid, when BETWEEN is not given a
    // constant array of two elements on the right, or when MATCHES is given
    // a constant pattern longer than maximumPatternLength.
    static Ref<Predicate> comparison(PredicateExpression left, PredicateExpression right,
                                     PredicateOperatorType operatorType,
                                     ComparisonPredicateModifier modifier = ComparisonPredicateModifier::Direct,
                                     unsigned options = 0);
    // Compounds. A compound of one subpredicate is that subpredicate; AND of
    // none is the true predicate and OR of none the false one. Null when a
    // subpredicate is null or the result would be nested deeper than
    // maximumDepth.
    static Ref<Predicate> andPredicate(std::vector<Ref<Predicate>> subpredicates);
    static Ref<Predicate> orPredicate(std::vector<Ref<Predicate>> subpredicates);
    static Ref<Predicate> notPredicate(Ref<Predicate> subpredicate);

    // Reads the text form. Null, with an Error naming the byte position
    // (from 0) of the fault, for text that does not parse, nests deeper than
    // maximumDepth, is longer than maximumFormatLength, or does not match
    // its arguments.
    static Ref<Predicate> predicateWithFormat(std::string_view format, Error* error);
    static Ref<Predicate> predicateWithFormat(std::string_view format, const ValueArray& arguments, Error* error);

    Type type() const { return type_; }
    bool isCompound() const { return type_ == Type::And || type_ == Type::Or || type_ == Type::Not; }

    // Comparison parts (defaults for other predicates).
    const PredicateExpression& leftExpression() const { return left_; }
    const PredicateExpression& rightExpression() const { return right_; }
    PredicateOperatorType predicateOperatorType() const { return operator_; }
    ComparisonPredicateModifier comparisonPredicateModifier() const { return modifier_; }
    unsigned options() const { return options_; }

    // Compound parts: two or more for AND and OR, one for NOT.
    const std::vector<Ref<Predicate>>& subpredicates() const { return subpredicates_; }

    // 1 for a comparison or constant, one more than the deepest
    // subpredicate for a compound.
    size_t depth() const { return depth_; }

    std::string predicateFormat() const;

    bool evaluateWithObject(const Value& object) const;
    bool evaluateWithObject(const VFObject& object) const;
    bool evaluateWithObject(const ValueDictionary& object) const;

    bool isEqual(const Predicate& other) const;

    struct Matcher;

private:
    Predicate() = default;
    ~Predicate() override;
    bool evaluate(const std::function<Value(std::string_view)>& valueForKeyPath) const;
    static Ref<Predicate> compound(Type type, std::vector<Ref<Predicate>> subpredicates);

    Type type_ = Type::True;
    PredicateExpression left_;
    PredicateExpression right_;
    PredicateOperatorType operator_ = PredicateOperatorType::EqualTo;
    ComparisonPredicateModifier modifier_ = ComparisonPredicateModifier::Direct;
    unsigned options_ = 0;
    std::vector<Ref<Predicate>> subpredicates_;
    size_t depth_ = 1;
    // The compiled pattern of MATCHES with a constant pattern; null otherwise
    // or when the pattern does not compile (such a predicate matches nothing).
    std::shared_ptr<const Matcher> matcher_;
};

inline bool operator==(const Predicate& a, const Predicate& b) { return a.isEqual(b); }

} // namespace zk
