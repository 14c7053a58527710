// The text form of predicates. Everything written here reads back to an
// equal predicate: reals always show a decimal point or an exponent (so they
// stay reals), strings are quoted with escapes, and keys that are words of
// the syntax get their "#".

#include "Platform/Foundation/Predicate.h"
#include "Platform/Foundation/PredicateSyntax.h"

#include <charconv>
#include <cstdio>

namespace zk {

namespace {

void appendReal(std::string& out, double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string_view text(buffer, size_t(result.ptr - buffer));
    out += text;
    if (text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

void appendString(std::string& out, const std::string& text)
{
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(static_cast<unsigned char>(c)));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendScalar(std::string& out, const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null: out += "nil"; break;
    case Value::Type::Bool: out += value.boolValue() ? "YES" : "NO"; break;
    case Value::Type::Integer: out += std::to_string(value.integerValue()); break;
    case Value::Type::Real: appendReal(out, value.doubleValue()); break;
    case Value::Type::String: appendString(out, value.stringValue()); break;
    case Value::Type::Date:
        out += "CAST(";
        appendReal(out, value.dateValue().timeIntervalSinceReferenceDate);
        out += ", \"NSDate\")";
        break;
    default: out += "nil"; break;  // not a valid constant; comparison() refuses it
    }
}

void appendKeyPath(std::string& out, std::string_view keyPath)
{
    for (bool first = true;; first = false) {
        if (!first)
            out += '.';
        size_t dot = keyPath.find('.');
        std::string_view component = keyPath.substr(0, dot);
        if (predicate_syntax::isReservedWord(component))
            out += '#';
        out += component;
        if (dot == std::string_view::npos)
            return;
        keyPath.remove_prefix(dot + 1);
    }
}

const char* operatorText(PredicateOperatorType op)
{
    using Op = PredicateOperatorType;
    switch (op) {
    case Op::LessThan: return "<";
    case Op::LessThanOrEqualTo: return "<=";
    case Op::GreaterThan: return ">";
    case Op::GreaterThanOrEqualTo: return ">=";
    case Op::EqualTo: return "==";
    case Op::NotEqualTo: return "!=";
    case Op::Matches: return "MATCHES";
    case Op::Like: return "LIKE";
    case Op::BeginsWith: return "BEGINSWITH";
    case Op::EndsWith: return "ENDSWITH";
    case Op::In: return "IN";
    case Op::Contains: return "CONTAINS";
    case Op::Between: return "BETWEEN";
    }
    return "==";
}

void appendPredicate(std::string& out, const Predicate& predicate);

// NOT binds tighter than AND and OR, so only those two need parentheses.
void appendSubpredicate(std::string& out, const Predicate& predicate)
{
    if (predicate.type() != Predicate::Type::And && predicate.type() != Predicate::Type::Or) {
        appendPredicate(out, predicate);
        return;
    }
    out += '(';
    appendPredicate(out, predicate);
    out += ')';
}

void appendPredicate(std::string& out, const Predicate& predicate)
{
    switch (predicate.type()) {
    case Predicate::Type::True: out += "TRUEPREDICATE"; return;
    case Predicate::Type::False: out += "FALSEPREDICATE"; return;
    case Predicate::Type::Not:
        out += "NOT ";
        appendSubpredicate(out, *predicate.subpredicates().front());
        return;
    case Predicate::Type::And:
    case Predicate::Type::Or: {
        const char* joint = predicate.type() == Predicate::Type::And ? " AND " : " OR ";
        bool first = true;
        for (const Ref<Predicate>& sub : predicate.subpredicates()) {
            if (!first)
                out += joint;
            first = false;
            appendSubpredicate(out, *sub);
        }
        return;
    }
    case Predicate::Type::Comparison: break;
    }

    switch (predicate.comparisonPredicateModifier()) {
    case ComparisonPredicateModifier::Direct: break;
    case ComparisonPredicateModifier::Any: out += "ANY "; break;
    case ComparisonPredicateModifier::All: out += "ALL "; break;
    }
    out += predicate.leftExpression().format();
    out += ' ';
    out += operatorText(predicate.predicateOperatorType());
    unsigned options = predicate.options();
    if (options) {
        out += '[';
        if (options & CaseInsensitivePredicateOption)
            out += 'c';
        if (options & DiacriticInsensitivePredicateOption)
            out += 'd';
        out += ']';
    }
    out += ' ';
    out += predicate.rightExpression().format();
}

} // namespace

std::string PredicateExpression::format() const
{
    std::string out;
    switch (type_) {
    case Type::KeyPath: appendKeyPath(out, keyPath_); break;
    case Type::Count:
        appendKeyPath(out, keyPath_);
        out += "[SIZE]";
        break;
    case Type::ConstantValue:
        if (!constant_.isArray()) {
            appendScalar(out, constant_);
            break;
        }
        out += '{';
        for (size_t i = 0; i < constant_.arrayValue().size(); ++i) {
            if (i)
                out += ", ";
            appendScalar(out, constant_.arrayValue()[i]);
        }
        out += '}';
        break;
    }
    return out;
}

std::string Predicate::predicateFormat() const
{
    std::string out;
    appendPredicate(out, *this);
    return out;
}

} // namespace zk
