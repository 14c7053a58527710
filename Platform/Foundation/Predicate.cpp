#include "Platform/Foundation/Predicate.h"

#include "Platform/Foundation/KeyValueCoding.h"
#include "Platform/Foundation/PredicateSyntax.h"
#include "Platform/Foundation/VFObject.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <regex>

namespace zk {

// ---------------------------------------------------------------- syntax

namespace predicate_syntax {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

bool isReservedWord(std::string_view word)
{
    static constexpr std::array<std::string_view, 29> words{
        "AND", "OR", "NOT", "ANY", "SOME", "ALL", "NONE", "IN", "BETWEEN", "CONTAINS",
        "BEGINSWITH", "ENDSWITH", "LIKE", "MATCHES", "TRUEPREDICATE", "FALSEPREDICATE", "YES", "NO", "TRUE", "FALSE",
        "NIL", "NULL", "SELF", "CAST", "SIZE", "FIRST", "LAST", "SUBQUERY", "FUNCTION"};
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return equalsIgnoringCase(w, word); });
}

bool isCollectionOperator(std::string_view component)
{
    return component == "@count" || component == "@sum" || component == "@min" || component == "@max";
}

bool isValidKeyPathComponent(std::string_view component)
{
    if (isCollectionOperator(component))
        return true;
    if (component.empty() || !isIdentifierStart(component.front()))
        return false;
    return std::all_of(component.begin(), component.end(), isIdentifierCharacter);
}

} // namespace predicate_syntax

// ---------------------------------------------------------------- expressions

namespace {

bool isValidKeyPath(std::string_view keyPath)
{
    if (keyPath.empty())
        return false;
    for (;;) {
        size_t dot = keyPath.find('.');
        if (!predicate_syntax::isValidKeyPathComponent(keyPath.substr(0, dot)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        keyPath.remove_prefix(dot + 1);
    }
}

bool isValidScalarConstant(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::String: return true;
    case Value::Type::Real: return std::isfinite(value.doubleValue());
    case Value::Type::Date: return std::isfinite(value.dateValue().timeIntervalSinceReferenceDate);
    default: return false;
    }
}

} // namespace

PredicateExpression PredicateExpression::constant(Value value)
{
    PredicateExpression expression;
    expression.type_ = Type::ConstantValue;
    expression.constant_ = std::move(value);
    return expression;
}

PredicateExpression PredicateExpression::keyPath(std::string keyPath)
{
    PredicateExpression expression;
    expression.type_ = Type::KeyPath;
    expression.keyPath_ = std::move(keyPath);
    return expression;
}

PredicateExpression PredicateExpression::count(std::string keyPath)
{
    PredicateExpression expression;
    expression.type_ = Type::Count;
    expression.keyPath_ = std::move(keyPath);
    return expression;
}

bool PredicateExpression::isValid() const
{
    if (type_ != Type::ConstantValue)
        return isValidKeyPath(keyPath_);
    if (!constant_.isArray())
        return isValidScalarConstant(constant_);
    const ValueArray& elements = constant_.arrayValue();
    return std::all_of(elements.begin(), elements.end(), isValidScalarConstant);
}

// ---------------------------------------------------------------- strings

namespace {

// The code points of a UTF-8 text, with the transformations of the options:
// diacritics removed (canonical decomposition without its nonspacing marks)
// and simple case folding. Malformed bytes read as U+FFFD.
std::u32string codePoints(std::string_view text, unsigned options)
{
    std::u32string result;
    result.reserve(text.size());
    const bool stripDiacritics = options & DiacriticInsensitivePredicateOption;
    const bool foldCase = options & CaseInsensitivePredicateOption;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = stripDiacritics ? icu::Normalizer2::getNFDInstance(status) : nullptr;
    if (U_FAILURE(status))
        nfd = nullptr;

    auto append = [&](UChar32 c) {
        if (stripDiacritics && u_charType(c) == U_NON_SPACING_MARK)
            return;
        result.push_back(char32_t(foldCase ? u_foldCase(c, U_FOLD_CASE_DEFAULT) : c));
    };

    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = int32_t(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            c = 0xFFFD;
        // Hangul syllables stay whole: they carry no diacritics, and their
        // jamo would only change their order among other texts.
        icu::UnicodeString decomposition;
        bool hangul = c >= 0xAC00 && c <= 0xD7A3;
        if (nfd && !hangul && nfd->getDecomposition(c, decomposition)) {
            for (int32_t j = 0; j < decomposition.length();) {
                UChar32 part = decomposition.char32At(j);
                append(part);
                j += U16_LENGTH(part);
            }
            continue;
        }
        append(c);
    }
    return result;
}

std::string utf8(const std::u32string& text)
{
    std::string result;
    result.reserve(text.size());
    for (char32_t c : text) {
        uint8_t buffer[4];
        int32_t length = 0;
        UBool error = false;
        U8_APPEND(buffer, length, 4, UChar32(c), error);
        if (!error)
            result.append(reinterpret_cast<const char*>(buffer), size_t(length));
    }
    return result;
}

// "*" matches any run of code points, "?" one code point, "\" makes the
// next pattern character literal. Backtracks only to the latest "*", so the
// cost is at most the product of the lengths.
bool like(const std::u32string& text, const std::u32string& pattern)
{
    size_t t = 0, p = 0;
    size_t starPattern = std::u32string::npos, starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            starPattern = ++p;
            starText = t;
            continue;
        }
        if (p < pattern.size()) {
            char32_t want = pattern[p];
            bool escaped = want == U'\\' && p + 1 < pattern.size();
            if (escaped)
                want = pattern[p + 1];
            if ((!escaped && want == U'?') || want == text[t]) {
                p += escaped ? 2 : 1;
                ++t;
                continue;
            }
        }
        if (starPattern == std::u32string::npos)
            return false;
        p = starPattern;
        t = ++starText;
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

} // namespace

// A compiled MATCHES pattern. The polynomial-time executor of the standard
// library runs it, so a hostile pattern cannot make a match take exponential
// time; counted repetitions are capped to keep the automaton small.
struct Predicate::Matcher {
    std::regex regex;

    static std::shared_ptr<const Matcher> make(std::string_view pattern, unsigned options)
    {
        if (pattern.size() > maximumPatternLength)
            return nullptr;
        for (size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] != '{')
                continue;
            size_t digits = 0;
            while (i + 1 + digits < pattern.size() && pattern[i + 1 + digits] >= '0' && pattern[i + 1 + digits] <= '9')
                ++digits;
            if (digits > 2)
                return nullptr;
        }
        std::string source(pattern);
        if (options & DiacriticInsensitivePredicateOption)
            source = utf8(codePoints(source, DiacriticInsensitivePredicateOption));
        auto flags = std::regex::ECMAScript | std::regex_constants::__polynomial;
        if (options & CaseInsensitivePredicateOption)
            flags |= std::regex::icase;
        try {
            auto matcher = std::make_shared<Matcher>();
            matcher->regex = std::regex(source, flags);
            return matcher;
        } catch (const std::exception&) {
            return nullptr;
        }
    }

    bool matches(const std::string& text, unsigned options) const
    {
        if (text.size() > maximumMatchedLength)
            return false;
        try {
            if (options & DiacriticInsensitivePredicateOption)
                return std::regex_match(utf8(codePoints(text, DiacriticInsensitivePredicateOption)), regex);
            return std::regex_match(text, regex);
        } catch (const std::exception&) {
            return false;
        }
    }
};

// ---------------------------------------------------------------- construction

Predicate::~Predicate() = default;

Ref<Predicate> Predicate::truePredicate()
{
    static const Ref<Predicate> shared = [] {
        Ref<Predicate> p(new Predicate());
        p->type_ = Type::True;
        return p;
    }();
    return shared;
}

Ref<Predicate> Predicate::falsePredicate()
{
    static const Ref<Predicate> shared = [] {
        Ref<Predicate> p(new Predicate());
        p->type_ = Type::False;
        return p;
    }();
    return shared;
}

Ref<Predicate> Predicate::comparison(PredicateExpression left, PredicateExpression right,
                                     PredicateOperatorType operatorType, ComparisonPredicateModifier modifier,
                                     unsigned options)
{
    if (!left.isValid() || !right.isValid())
        return nullptr;
    if (options & ~unsigned(CaseInsensitivePredicateOption | DiacriticInsensitivePredicateOption))
        return nullptr;
    if (operatorType == PredicateOperatorType::Between
        && (right.type() != PredicateExpression::Type::ConstantValue || !right.constantValue().isArray()
            || right.constantValue().arrayValue().size() != 2))
        return nullptr;
    std::shared_ptr<const Matcher> matcher;
    if (operatorType == PredicateOperatorType::Matches && right.type() == PredicateExpression::Type::ConstantValue
        && right.constantValue().isString()) {
        if (right.constantValue().stringValue().size() > maximumPatternLength)
            return nullptr;
        matcher = Matcher::make(right.constantValue().stringValue(), options);
    }
    Ref<Predicate> p(new Predicate());
    p->type_ = Type::Comparison;
    p->left_ = std::move(left);
    p->right_ = std::move(right);
    p->operator_ = operatorType;
    p->modifier_ = modifier;
    p->options_ = options;
    p->matcher_ = std::move(matcher);
    return p;
}

Ref<Predicate> Predicate::compound(Type type, std::vector<Ref<Predicate>> subpredicates)
{
    size_t depth = 0;
    for (const Ref<Predicate>& sub : subpredicates) {
        if (!sub)
            return nullptr;
        depth = std::max(depth, sub->depth());
    }
    if (depth + 1 > maximumDepth)
        return nullptr;
    Ref<Predicate> p(new Predicate());
    p->type_ = type;
    p->subpredicates_ = std::move(subpredicates);
    p->depth_ = depth + 1;
    return p;
}

Ref<Predicate> Predicate::andPredicate(std::vector<Ref<Predicate>> subpredicates)
{
    if (subpredicates.empty())
        return truePredicate();
    if (subpredicates.size() == 1)
        return subpredicates.front();
    return compound(Type::And, std::move(subpredicates));
}

Ref<Predicate> Predicate::orPredicate(std::vector<Ref<Predicate>> subpredicates)
{
    if (subpredicates.empty())
        return falsePredicate();
    if (subpredicates.size() == 1)
        return subpredicates.front();
    return compound(Type::Or, std::move(subpredicates));
}

Ref<Predicate> Predicate::notPredicate(Ref<Predicate> subpredicate)
{
    std::vector<Ref<Predicate>> subs;
    subs.push_back(std::move(subpredicate));
    return compound(Type::Not, std::move(subs));
}

bool Predicate::isEqual(const Predicate& other) const
{
    if (this == &other)
        return true;
    if (type_ != other.type_ || subpredicates_.size() != other.subpredicates_.size())
        return false;
    if (type_ == Type::Comparison
        && !(left_ == other.left_ && right_ == other.right_ && operator_ == other.operator_
             && modifier_ == other.modifier_ && options_ == other.options_))
        return false;
    for (size_t i = 0; i < subpredicates_.size(); ++i) {
        if (!subpredicates_[i]->isEqual(*other.subpredicates_[i]))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- evaluation

namespace {

using KeyPathReader = std::function<Value(std::string_view)>;

Value evaluateExpression(const PredicateExpression& expression, const KeyPathReader& read)
{
    switch (expression.type()) {
    case PredicateExpression::Type::ConstantValue: return expression.constantValue();
    case PredicateExpression::Type::KeyPath: return read(expression.keyPath());
    case PredicateExpression::Type::Count: {
        Value collection = read(expression.keyPath());
        if (collection.isNull())
            return Value(0);
        if (collection.isArray())
            return Value(static_cast<long long>(collection.arrayValue().size()));
        if (collection.isDictionary())
            return Value(static_cast<long long>(collection.dictionaryValue().size()));
        return Value();
    }
    }
    return Value();
}

template <class T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// The order of two values of one kind (numbers, strings, dates); none for
// values of different kinds, nulls and NaN.
std::optional<int> order(const Value& a, const Value& b, unsigned options)
{
    if (a.isNumber() && b.isNumber()) {
        if (!a.isReal() && !b.isReal())
            return threeWay(a.integerValue(), b.integerValue());
        double x = a.doubleValue(), y = b.doubleValue();
        if (std::isnan(x) || std::isnan(y))
            return std::nullopt;
        return threeWay(x, y);
    }
    if (a.isString() && b.isString()) {
        if (options == 0)
            return threeWay(a.stringValue(), b.stringValue());
        return threeWay(codePoints(a.stringValue(), options), codePoints(b.stringValue(), options));
    }
    if (a.isDate() && b.isDate())
        return threeWay(a.dateValue().timeIntervalSinceReferenceDate, b.dateValue().timeIntervalSinceReferenceDate);
    return std::nullopt;
}

bool equals(const Value& a, const Value& b, unsigned options)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (std::optional<int> o = order(a, b, options))
        return *o == 0;
    if (a.isArray() && b.isArray()) {
        const ValueArray& x = a.arrayValue();
        const ValueArray& y = b.arrayValue();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i) {
            if (!equals(x[i], y[i], options))
                return false;
        }
        return true;
    }
    if (a.isNumber() || a.isString() || a.isDate())
        return false;
    return a == b;
}

bool containsElement(const ValueArray& array, const Value& element, unsigned options)
{
    return std::any_of(array.begin(), array.end(), [&](const Value& v) { return equals(v, element, options); });
}

bool containsString(const Value& haystack, const Value& needle, unsigned options)
{
    if (!haystack.isString() || !needle.isString())
        return false;
    if (options == 0)
        return haystack.stringValue().find(needle.stringValue()) != std::string::npos;
    return codePoints(haystack.stringValue(), options).find(codePoints(needle.stringValue(), options))
        != std::u32string::npos;
}

} // namespace

namespace {

bool compareValues(const Value& left, const Value& right, PredicateOperatorType op, unsigned options,
                   const Predicate::Matcher* matcher)
{
    using Op = PredicateOperatorType;
    switch (op) {
    case Op::EqualTo: return equals(left, right, options);
    case Op::NotEqualTo: return !equals(left, right, options);
    case Op::LessThan:
    case Op::LessThanOrEqualTo:
    case Op::GreaterThan:
    case Op::GreaterThanOrEqualTo: {
        std::optional<int> o = order(left, right, options);
        if (!o)
            return false;
        return op == Op::LessThan ? *o < 0 : op == Op::LessThanOrEqualTo ? *o <= 0 : op == Op::GreaterThan ? *o > 0 : *o >= 0;
    }
    case Op::BeginsWith:
    case Op::EndsWith: {
        if (!left.isString() || !right.isString())
            return false;
        std::u32string text = codePoints(left.stringValue(), options);
        std::u32string part = codePoints(right.stringValue(), options);
        if (part.size() > text.size())
            return false;
        return op == Op::BeginsWith ? text.compare(0, part.size(), part) == 0
                                    : text.compare(text.size() - part.size(), part.size(), part) == 0;
    }
    case Op::Contains:
        if (left.isArray())
            return containsElement(left.arrayValue(), right, options);
        return containsString(left, right, options);
    case Op::In:
        if (right.isArray())
            return containsElement(right.arrayValue(), left, options);
        return containsString(right, left, options);
    case Op::Like:
        if (!left.isString() || !right.isString())
            return false;
        return like(codePoints(left.stringValue(), options), codePoints(right.stringValue(), options));
    case Op::Matches: {
        if (!left.isString())
            return false;
        if (matcher)
            return matcher->matches(left.stringValue(), options);
        if (!right.isString())
            return false;
        std::shared_ptr<const Predicate::Matcher> made = Predicate::Matcher::make(right.stringValue(), options);
        return made && made->matches(left.stringValue(), options);
    }
    case Op::Between: {
        if (!right.isArray() || right.arrayValue().size() != 2)
            return false;
        std::optional<int> low = order(left, right.arrayValue()[0], options);
        std::optional<int> high = order(left, right.arrayValue()[1], options);
        return low && high && *low >= 0 && *high <= 0;
    }
    }
    return false;
}

} // namespace

bool Predicate::evaluate(const KeyPathReader& read) const
{
    switch (type_) {
    case Type::True: return true;
    case Type::False: return false;
    case Type::And:
        return std::all_of(subpredicates_.begin(), subpredicates_.end(), [&](const Ref<Predicate>& p) { return p->evaluate(read); });
    case Type::Or:
        return std::any_of(subpredicates_.begin(), subpredicates_.end(), [&](const Ref<Predicate>& p) { return p->evaluate(read); });
    case Type::Not: return !subpredicates_.front()->evaluate(read);
    case Type::Comparison: break;
    }

    Value left = evaluateExpression(left_, read);
    Value right = evaluateExpression(right_, read);
    // A constant MATCHES pattern that did not compile matches nothing.
    bool constantPattern = operator_ == PredicateOperatorType::Matches
        && right_.type() == PredicateExpression::Type::ConstantValue;
    if (constantPattern && !matcher_)
        return false;
    if (modifier_ == ComparisonPredicateModifier::Direct)
        return compareValues(left, right, operator_, options_, matcher_.get());

    ValueArray single;
    const ValueArray* elements = &single;
    if (left.isArray())
        elements = &left.arrayValue();
    else if (!left.isNull())
        single.push_back(left);
    auto test = [&](const Value& element) { return compareValues(element, right, operator_, options_, matcher_.get()); };
    if (modifier_ == ComparisonPredicateModifier::Any)
        return std::any_of(elements->begin(), elements->end(), test);
    return std::all_of(elements->begin(), elements->end(), test);
}

bool Predicate::evaluateWithObject(const Value& object) const
{
    return evaluate([&](std::string_view keyPath) { return valueForKeyPath(object, keyPath); });
}

bool Predicate::evaluateWithObject(const VFObject& object) const
{
    return evaluate([&](std::string_view keyPath) { return object.valueForKeyPath(keyPath); });
}

bool Predicate::evaluateWithObject(const ValueDictionary& object) const
{
    return evaluateWithObject(Value(object));
}

} // namespace zk
