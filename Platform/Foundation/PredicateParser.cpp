// The reader of the predicate text form (the grammar is in Predicate.h): a
// recursive descent over the bytes, with the nesting of parentheses and NOT
// bounded by Predicate::maximumDepth so that hostile text cannot exhaust the
// stack. Faults throw inside the parser and become an Error at its top.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Predicate.h"
#include "Platform/Foundation/PredicateSyntax.h"

#include <unicode/utf8.h>

#include <cctype>
#include <charconv>
#include <cmath>

namespace zk {

namespace {

using namespace predicate_syntax;

struct ParseFailure {
    long code;
    size_t position;
    std::string message;
};

class Parser {
public:
    Parser(std::string_view text, const ValueArray& arguments) : text_(text), arguments_(arguments) {}

    Ref<Predicate> parse()
    {
        Ref<Predicate> predicate = parseOr();
        skipSpace();
        if (pos_ < text_.size())
            fail(pos_, "unexpected " + describeHere() + " after the end of the predicate");
        if (nextArgument_ < arguments_.size())
            fail(pos_, "more arguments than \"%@\" and \"%K\" in the format", Predicate::ArgumentError);
        return predicate;
    }

private:
    [[noreturn]] void fail(size_t position, std::string message, long code = Predicate::SyntaxError)
    {
        throw ParseFailure{code, position, std::move(message)};
    }

    std::string describeHere() const
    {
        if (pos_ >= text_.size())
            return "end of text";
        size_t end = pos_;
        while (end < text_.size() && end - pos_ < 12 && !std::isspace(static_cast<unsigned char>(text_[end])))
            ++end;
        if (end == pos_)
            end = pos_ + 1;
        return "\"" + std::string(text_.substr(pos_, end - pos_)) + "\"";
    }

    void skipSpace()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }

    bool accept(std::string_view symbol)
    {
        skipSpace();
        if (text_.substr(pos_, symbol.size()) != symbol)
            return false;
        pos_ += symbol.size();
        return true;
    }

    void expect(std::string_view symbol)
    {
        if (!accept(symbol))
            fail(pos_, "expected \"" + std::string(symbol) + "\" but found " + describeHere());
    }

    // The bare word at the position (letters, digits, "_", bytes of
    // non-ASCII characters), without moving.
    std::string_view peekWord()
    {
        skipSpace();
        size_t end = pos_;
        if (end < text_.size() && isIdentifierStart(text_[end])) {
            while (end < text_.size() && isIdentifierCharacter(text_[end]))
                ++end;
        }
        return text_.substr(pos_, end - pos_);
    }

    bool acceptKeyword(std::string_view keyword)
    {
        std::string_view word = peekWord();
        if (word.empty() || !equalsIgnoringCase(word, keyword))
            return false;
        pos_ += word.size();
        return true;
    }

    void enterNesting(size_t position)
    {
        if (++depth_ > Predicate::maximumDepth)
            fail(position, "the predicate nests deeper than " + std::to_string(Predicate::maximumDepth) + " levels",
                 Predicate::TooDeepError);
    }

    Ref<Predicate> checkedCompound(Ref<Predicate> predicate, size_t position)
    {
        if (!predicate)
            fail(position, "the predicate nests deeper than " + std::to_string(Predicate::maximumDepth) + " levels",
                 Predicate::TooDeepError);
        return predicate;
    }

    Ref<Predicate> parseOr()
    {
        size_t start = (skipSpace(), pos_);
        std::vector<Ref<Predicate>> terms{parseAnd()};
        while (acceptKeyword("OR") || accept("||"))
            terms.push_back(parseAnd());
        return checkedCompound(Predicate::orPredicate(std::move(terms)), start);
    }

    Ref<Predicate> parseAnd()
    {
        size_t start = (skipSpace(), pos_);
        std::vector<Ref<Predicate>> terms{parseNot()};
        while (acceptKeyword("AND") || accept("&&"))
            terms.push_back(parseNot());
        return checkedCompound(Predicate::andPredicate(std::move(terms)), start);
    }

    Ref<Predicate> parseNot()
    {
        skipSpace();
        size_t start = pos_;
        if (acceptKeyword("NOT") || (text_.substr(pos_, 2) != "!=" && accept("!"))) {
            enterNesting(start);
            Ref<Predicate> negated = checkedCompound(Predicate::notPredicate(parseNot()), start);
            --depth_;
            return negated;
        }
        if (accept("(")) {
            enterNesting(start);
            Ref<Predicate> inner = parseOr();
            expect(")");
            --depth_;
            return inner;
        }
        if (acceptKeyword("TRUEPREDICATE"))
            return Predicate::truePredicate();
        if (acceptKeyword("FALSEPREDICATE"))
            return Predicate::falsePredicate();
        return parseComparison();
    }

    Ref<Predicate> parseComparison()
    {
        skipSpace();
        size_t start = pos_;
        auto modifier = ComparisonPredicateModifier::Direct;
        bool negate = false;
        if (acceptKeyword("ANY") || acceptKeyword("SOME")) {
            modifier = ComparisonPredicateModifier::Any;
        } else if (acceptKeyword("ALL")) {
            modifier = ComparisonPredicateModifier::All;
        } else if (acceptKeyword("NONE")) {
            modifier = ComparisonPredicateModifier::Any;
            negate = true;
        }
        PredicateExpression left = parseExpression();
        skipSpace();
        size_t operatorPosition = pos_;
        PredicateOperatorType op = parseOperator();
        unsigned options = parseOptions();
        skipSpace();
        size_t rightPosition = pos_;
        PredicateExpression right = parseExpression();

        if (op == PredicateOperatorType::Between
            && (right.type() != PredicateExpression::Type::ConstantValue || !right.constantValue().isArray()
                || right.constantValue().arrayValue().size() != 2))
            fail(rightPosition, "BETWEEN needs a constant array of two values, {low, high}");
        if (op == PredicateOperatorType::Matches && right.type() == PredicateExpression::Type::ConstantValue
            && right.constantValue().isString()
            && right.constantValue().stringValue().size() > Predicate::maximumPatternLength)
            fail(rightPosition, "the MATCHES pattern is longer than "
                                    + std::to_string(Predicate::maximumPatternLength) + " bytes",
                 Predicate::TooLongError);
        Ref<Predicate> comparison = Predicate::comparison(std::move(left), std::move(right), op, modifier, options);
        if (!comparison)
            fail(operatorPosition, "the comparison is not valid");
        if (negate)
            return checkedCompound(Predicate::notPredicate(std::move(comparison)), start);
        return comparison;
    }

    PredicateOperatorType parseOperator()
    {
        using Op = PredicateOperatorType;
        skipSpace();
        // Longer symbols first, so that "<=" is not read as "<".
        static constexpr std::pair<std::string_view, Op> symbols[] = {
            {"==", Op::EqualTo},          {"!=", Op::NotEqualTo},   {"<>", Op::NotEqualTo},
            {"<=", Op::LessThanOrEqualTo}, {"=<", Op::LessThanOrEqualTo}, {">=", Op::GreaterThanOrEqualTo},
            {"=>", Op::GreaterThanOrEqualTo}, {"<", Op::LessThan}, {">", Op::GreaterThan},
            {"=", Op::EqualTo},
        };
        for (const auto& [symbol, op] : symbols) {
            if (accept(symbol))
                return op;
        }
        static constexpr std::pair<std::string_view, Op> words[] = {
            {"BEGINSWITH", Op::BeginsWith}, {"ENDSWITH", Op::EndsWith}, {"CONTAINS", Op::Contains},
            {"LIKE", Op::Like},             {"MATCHES", Op::Matches},   {"IN", Op::In},
            {"BETWEEN", Op::Between},
        };
        for (const auto& [word, op] : words) {
            if (acceptKeyword(word))
                return op;
        }
        fail(pos_, "expected a comparison operator but found " + describeHere());
    }

    unsigned parseOptions()
    {
        skipSpace();
        size_t start = pos_;
        if (!accept("["))
            return 0;
        unsigned options = 0;
        while (pos_ < text_.size() && text_[pos_] != ']') {
            char c = char(std::tolower(static_cast<unsigned char>(text_[pos_])));
            if (c == 'c')
                options |= CaseInsensitivePredicateOption;
            else if (c == 'd')
                options |= DiacriticInsensitivePredicateOption;
            else
                fail(pos_, "unknown comparison option; only [c], [d] and [cd] are known");
            ++pos_;
        }
        if (pos_ >= text_.size())
            fail(start, "unterminated comparison options");
        ++pos_;
        return options;
    }

    PredicateExpression parseExpression()
    {
        skipSpace();
        if (pos_ >= text_.size())
            fail(pos_, "expected a key path or a constant but found the end of text");
        char c = text_[pos_];
        if (c == '%')
            return parseArgument();
        if (c == '{')
            return PredicateExpression::constant(parseAggregate());
        if (c == '$')
            fail(pos_, "variables are not supported");
        if (startsConstant())
            return PredicateExpression::constant(parseScalar());
        if (isIdentifierStart(c) || c == '#' || c == '@')
            return parseKeyPathExpression();
        fail(pos_, "expected a key path or a constant but found " + describeHere());
    }

    // Whether a scalar constant starts here: a number, a string, or one of
    // the constant words.
    bool startsConstant()
    {
        skipSpace();
        if (pos_ >= text_.size())
            return false;
        char c = text_[pos_];
        if (c == '"' || c == '\'' || std::isdigit(static_cast<unsigned char>(c)))
            return true;
        if ((c == '-' || c == '+' || c == '.') && pos_ + 1 < text_.size()) {
            char d = text_[pos_ + 1];
            return std::isdigit(static_cast<unsigned char>(d)) || (c != '.' && d == '.');
        }
        std::string_view word = peekWord();
        for (std::string_view constantWord : {"YES", "NO", "TRUE", "FALSE", "NIL", "NULL", "CAST"}) {
            if (equalsIgnoringCase(word, constantWord))
                return true;
        }
        return false;
    }

    Value parseScalar()
    {
        skipSpace();
        size_t start = pos_;
        char c = text_[pos_];
        if (c == '"' || c == '\'')
            return Value(parseString());
        if (acceptKeyword("YES") || acceptKeyword("TRUE"))
            return Value(true);
        if (acceptKeyword("NO") || acceptKeyword("FALSE"))
            return Value(false);
        if (acceptKeyword("NIL") || acceptKeyword("NULL"))
            return Value();
        if (acceptKeyword("CAST"))
            return parseCast();
        if (c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c)))
            return parseNumber();
        fail(start, "expected a constant but found " + describeHere());
    }

    Value parseNumber()
    {
        size_t start = pos_;
        size_t end = pos_;
        bool real = false;
        if (text_[end] == '+' || text_[end] == '-')
            ++end;
        auto digits = [&] {
            while (end < text_.size() && std::isdigit(static_cast<unsigned char>(text_[end])))
                ++end;
        };
        digits();
        if (end < text_.size() && text_[end] == '.') {
            real = true;
            ++end;
            digits();
        }
        if (end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
            real = true;
            ++end;
            if (end < text_.size() && (text_[end] == '+' || text_[end] == '-'))
                ++end;
            size_t exponentStart = end;
            digits();
            if (end == exponentStart)
                fail(start, "malformed number");
        }
        if (end < text_.size() && isIdentifierCharacter(text_[end]))
            fail(start, "malformed number");
        // from_chars takes no "+".
        size_t first = text_[start] == '+' ? start + 1 : start;
        const char* begin = text_.data() + first;
        const char* stop = text_.data() + end;
        pos_ = end;
        if (!real) {
            long long integer = 0;
            auto result = std::from_chars(begin, stop, integer);
            if (result.ec == std::errc::result_out_of_range)
                fail(start, "the number is out of range");
            if (result.ec != std::errc() || result.ptr != stop)
                fail(start, "malformed number");
            return Value(integer);
        }
        double number = 0;
        auto result = std::from_chars(begin, stop, number);
        if (result.ec == std::errc::result_out_of_range || (result.ec == std::errc() && !std::isfinite(number)))
            fail(start, "the number is out of range");
        if (result.ec != std::errc() || result.ptr != stop)
            fail(start, "malformed number");
        return Value(number);
    }

    // CAST(seconds, "NSDate"): a date, seconds since the reference date.
    Value parseCast()
    {
        expect("(");
        skipSpace();
        if (pos_ >= text_.size()
            || !(std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '-' || text_[pos_] == '+'
                 || text_[pos_] == '.'))
            fail(pos_, "CAST takes the seconds of a date as a number");
        Value seconds = parseNumber();
        expect(",");
        skipSpace();
        size_t typePosition = pos_;
        if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'') || parseString() != "NSDate")
            fail(typePosition, "only CAST(seconds, \"NSDate\") is supported");
        expect(")");
        return Value(SystemDate(seconds.doubleValue()));
    }

    std::string parseString()
    {
        size_t start = pos_;
        char quote = text_[pos_++];
        std::string result;
        for (;;) {
            if (pos_ >= text_.size())
                fail(start, "unterminated string");
            char c = text_[pos_++];
            if (c == quote)
                return result;
            if (c != '\\') {
                result += c;
                continue;
            }
            if (pos_ >= text_.size())
                fail(start, "unterminated string");
            size_t escapePosition = pos_ - 1;
            char e = text_[pos_++];
            switch (e) {
            case '\\': result += '\\'; break;
            case '"': result += '"'; break;
            case '\'': result += '\''; break;
            case 'n': result += '\n'; break;
            case 'r': result += '\r'; break;
            case 't': result += '\t'; break;
            case '0': result += '\0'; break;
            case 'u': appendCodePoint(result, parseUnicodeEscape(escapePosition), escapePosition); break;
            default: fail(escapePosition, "unknown escape \"\\" + std::string(1, e) + "\" in a string");
            }
        }
    }

    uint32_t parseHex4(size_t escapePosition)
    {
        if (pos_ + 4 > text_.size())
            fail(escapePosition, "\\u needs four hexadecimal digits");
        uint32_t value = 0;
        auto result = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, value, 16);
        if (result.ec != std::errc() || result.ptr != text_.data() + pos_ + 4)
            fail(escapePosition, "\\u needs four hexadecimal digits");
        pos_ += 4;
        return value;
    }

    uint32_t parseUnicodeEscape(size_t escapePosition)
    {
        uint32_t unit = parseHex4(escapePosition);
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            fail(escapePosition, "a lone low surrogate in \\u");
        if (unit < 0xD800 || unit > 0xDBFF)
            return unit;
        if (text_.substr(pos_, 2) != "\\u")
            fail(escapePosition, "a high surrogate in \\u must be followed by a low one");
        pos_ += 2;
        uint32_t low = parseHex4(escapePosition);
        if (low < 0xDC00 || low > 0xDFFF)
            fail(escapePosition, "a high surrogate in \\u must be followed by a low one");
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }

    void appendCodePoint(std::string& out, uint32_t c, size_t escapePosition)
    {
        uint8_t buffer[4];
        int32_t length = 0;
        UBool error = false;
        U8_APPEND(buffer, length, 4, UChar32(c), error);
        if (error)
            fail(escapePosition, "\\u names no character");
        out.append(reinterpret_cast<const char*>(buffer), size_t(length));
    }

    Value parseAggregate()
    {
        size_t start = pos_;
        expect("{");
        ValueArray elements;
        if (accept("}"))
            return Value(std::move(elements));
        for (;;) {
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == '{')
                fail(pos_, "arrays inside arrays are not supported");
            if (pos_ < text_.size() && text_[pos_] == '%') {
                PredicateExpression argument = parseArgument();
                if (argument.type() != PredicateExpression::Type::ConstantValue || argument.constantValue().isArray())
                    fail(start, "an array holds only single constants");
                elements.push_back(argument.constantValue());
            } else if (startsConstant()) {
                elements.push_back(parseScalar());
            } else {
                fail(pos_, "an array holds only constants; found " + describeHere());
            }
            if (accept("}"))
                return Value(std::move(elements));
            expect(",");
        }
    }

    PredicateExpression parseArgument()
    {
        size_t start = pos_;
        if (text_.substr(pos_, 2) != "%@" && text_.substr(pos_, 2) != "%K")
            fail(start, "only \"%@\" and \"%K\" may stand in the format");
        bool isKey = text_[pos_ + 1] == 'K';
        pos_ += 2;
        if (nextArgument_ >= arguments_.size())
            fail(start, "the format needs more arguments than were given", Predicate::ArgumentError);
        const Value& argument = arguments_[nextArgument_++];
        PredicateExpression expression = isKey && argument.isString()
            ? PredicateExpression::keyPath(argument.stringValue())
            : PredicateExpression::constant(argument);
        if ((isKey && !argument.isString()) || !expression.isValid())
            fail(start, isKey ? "the argument for \"%K\" is not a key path"
                              : "the argument for \"%@\" is not a constant of a predicate",
                 Predicate::ArgumentError);
        return expression;
    }

    // A key path, with "#" before a component that is a word of the syntax,
    // and an optional "[SIZE]".
    PredicateExpression parseKeyPathExpression()
    {
        std::string keyPath;
        for (;;) {
            size_t componentStart = pos_;
            bool escaped = false;
            if (pos_ < text_.size() && text_[pos_] == '#') {
                escaped = true;
                ++pos_;
            }
            std::string_view component;
            if (!escaped && pos_ < text_.size() && text_[pos_] == '@') {
                size_t end = pos_ + 1;
                while (end < text_.size() && isIdentifierCharacter(text_[end]))
                    ++end;
                component = text_.substr(pos_, end - pos_);
                if (!isCollectionOperator(component))
                    fail(componentStart, "unknown collection operator " + describeHere()
                                             + "; known are @count, @sum, @min and @max");
            } else {
                if (pos_ >= text_.size() || !isIdentifierStart(text_[pos_]))
                    fail(pos_, "expected a key but found " + describeHere());
                size_t end = pos_;
                while (end < text_.size() && isIdentifierCharacter(text_[end]))
                    ++end;
                component = text_.substr(pos_, end - pos_);
                if (!escaped && isReservedWord(component))
                    fail(componentStart, "\"" + std::string(component) + "\" is a reserved word; write #"
                                             + std::string(component) + " to use it as a key");
            }
            pos_ += component.size();
            keyPath += component;
            if (pos_ < text_.size() && text_[pos_] == '.') {
                ++pos_;
                keyPath += '.';
                continue;
            }
            break;
        }
        if (pos_ < text_.size() && text_[pos_] == '[') {
            size_t bracket = pos_;
            ++pos_;
            if (!acceptKeyword("SIZE") || !accept("]"))
                fail(bracket, "only [SIZE] may follow a key path");
            return PredicateExpression::count(std::move(keyPath));
        }
        return PredicateExpression::keyPath(std::move(keyPath));
    }

    std::string_view text_;
    const ValueArray& arguments_;
    size_t pos_ = 0;
    size_t nextArgument_ = 0;
    size_t depth_ = 0;
};

} // namespace

Ref<Predicate> Predicate::predicateWithFormat(std::string_view format, Error* error)
{
    return predicateWithFormat(format, {}, error);
}

Ref<Predicate> Predicate::predicateWithFormat(std::string_view format, const ValueArray& arguments, Error* error)
{
    if (format.size() > maximumFormatLength) {
        fail(error, errorDomain, TooLongError,
             "The predicate text is longer than " + std::to_string(maximumFormatLength) + " bytes.");
        return nullptr;
    }
    try {
        return Parser(format, arguments).parse();
    } catch (const ParseFailure& failure) {
        Error parseError(errorDomain, failure.code,
                         "Cannot read the predicate \"" + std::string(format.substr(0, 200))
                             + "\": " + failure.message + " at position " + std::to_string(failure.position) + ".");
        parseError.userInfo["position"] = std::to_string(failure.position);
        parseError.userInfo["reason"] = failure.message;
        if (error)
            *error = std::move(parseError);
        return nullptr;
    }
}

} // namespace zk
