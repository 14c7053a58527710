#include "Model/XML/ZKChangeSetXML.h"

#include "Model/Plan/ZKTextStorage.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/SystemDateXML.h"
#include "Platform/Foundation/Unicode.h"

#include <charconv>
#include <cstdio>

namespace zk {

namespace {

constexpr int kMalformedChange = 1;

std::string idString(std::string_view prefix, int64_t id)
{
    return std::string(prefix) + std::to_string(id);
}

bool malformed(Error* error, std::string_view attribute, const std::optional<std::string>& text)
{
    return fail(error, VFXMLErrorDomain, kMalformedChange,
                "Change log: a change has " +
                    (text ? "an invalid \"" + std::string(attribute) + "\" value \"" + *text + "\""
                          : "no \"" + std::string(attribute) + "\""));
}

std::optional<int32_t> readInt32(std::string_view text)
{
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || p != end)
        return std::nullopt;
    return value;
}

bool readId(VFXMLCursor& cursor, std::string_view attribute, std::string_view prefix, int32_t& out, Error* error)
{
    const std::optional<std::string> text = cursor.attributeNamed(attribute);
    std::optional<int32_t> id = text ? ZKChangeSetXML::objectIdFromString(*text, prefix) : std::nullopt;
    if (!id)
        return malformed(error, attribute, text);
    out = *id;
    return true;
}

bool readPosition(VFXMLCursor& cursor, std::string_view attribute, int32_t& out, Error* error)
{
    const std::optional<std::string> text = cursor.attributeNamed(attribute);
    std::optional<int32_t> value = text ? readInt32(*text) : std::nullopt;
    if (!value)
        return malformed(error, attribute, text);
    out = *value;
    return true;
}

std::string numberText(const Value& value)
{
    if (value.isBool())
        return value.boolValue() ? "1" : "0";
    if (value.isInteger())
        return std::to_string(value.integerValue());
    char buffer[64];
    auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.doubleValue());
    return ec == std::errc() ? std::string(buffer, p) : "0";
}

// --- OpenStep property-list text, the form a dictionary value is kept in.
// Strings, data, arrays and dictionaries survive; other leaves are written
// as their text.

void appendQuoted(std::string& out, std::string_view s)
{
    out += '"';
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    out += '"';
}

void appendOpenStep(std::string& out, const Value& value)
{
    switch (value.type()) {
    case Value::Type::String: appendQuoted(out, value.stringValue()); break;
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real: appendQuoted(out, numberText(value)); break;
    case Value::Type::Date: appendQuoted(out, xmlString(value.dateValue())); break;
    case Value::Type::Data: {
        static const char* digits = "0123456789abcdef";
        out += '<';
        for (uint8_t byte : value.dataValue()) {
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
        out += '>';
        break;
    }
    case Value::Type::Array: {
        out += '(';
        bool first = true;
        for (const Value& v : value.arrayValue()) {
            out += first ? "" : ", ";
            first = false;
            appendOpenStep(out, v);
        }
        out += ')';
        break;
    }
    case Value::Type::Dictionary:
        out += '{';
        for (const auto& [key, v] : value.dictionaryValue()) {
            appendQuoted(out, key);
            out += " = ";
            appendOpenStep(out, v);
            out += "; ";
        }
        out += '}';
        break;
    default: appendQuoted(out, ""); break;
    }
}

class OpenStepReader {
public:
    explicit OpenStepReader(std::string_view text) : s_(text) {}

    std::optional<Value> readDocument()
    {
        std::optional<Value> v = read(0);
        skipSpace();
        if (!v || i_ != s_.size())
            return std::nullopt;
        return v;
    }

private:
    static constexpr int kMaxDepth = 64;

    static bool isBare(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_$+/:.-").find(c) != std::string_view::npos;
    }

    void skipSpace()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r'))
            ++i_;
    }

    bool eat(char c)
    {
        skipSpace();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    std::optional<std::string> readString()
    {
        skipSpace();
        if (i_ >= s_.size())
            return std::nullopt;
        std::string out;
        if (s_[i_] != '"') {
            while (i_ < s_.size() && isBare(s_[i_]))
                out += s_[i_++];
            if (out.empty())
                return std::nullopt;
            return out;
        }
        ++i_;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c == '\\') {
                if (i_ >= s_.size())
                    return std::nullopt;
                c = s_[i_++];
                c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
            }
            out += c;
        }
        if (i_ >= s_.size())
            return std::nullopt;
        ++i_;
        return out;
    }

    std::optional<Value> read(int depth)
    {
        if (depth > kMaxDepth)
            return std::nullopt;
        skipSpace();
        if (i_ >= s_.size())
            return std::nullopt;
        if (eat('{')) {
            ValueDictionary d;
            while (!eat('}')) {
                std::optional<std::string> key = readString();
                if (!key || !eat('='))
                    return std::nullopt;
                std::optional<Value> v = read(depth + 1);
                if (!v || !eat(';'))
                    return std::nullopt;
                d.insert_or_assign(std::move(*key), std::move(*v));
            }
            return Value(std::move(d));
        }
        if (eat('(')) {
            ValueArray a;
            if (eat(')'))
                return Value(std::move(a));
            do {
                std::optional<Value> v = read(depth + 1);
                if (!v)
                    return std::nullopt;
                a.push_back(std::move(*v));
            } while (eat(','));
            if (!eat(')'))
                return std::nullopt;
            return Value(std::move(a));
        }
        if (eat('<')) {
            Data data;
            int high = -1;
            while (i_ < s_.size() && s_[i_] != '>') {
                const char c = s_[i_++];
                int nibble = c >= '0' && c <= '9' ? c - '0'
                             : c >= 'a' && c <= 'f' ? c - 'a' + 10
                             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                    : -1;
                if (nibble < 0) {
                    if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
                        continue;
                    return std::nullopt;
                }
                if (high < 0) {
                    high = nibble;
                } else {
                    data.push_back(uint8_t(high << 4 | nibble));
                    high = -1;
                }
            }
            if (i_ >= s_.size() || high >= 0)
                return std::nullopt;
            ++i_;
            return Value(std::move(data));
        }
        std::optional<std::string> s = readString();
        if (!s)
            return std::nullopt;
        return Value(std::move(*s));
    }

    std::string_view s_;
    size_t i_ = 0;
};

// --- RTF of note texts: plain text with paragraphs, tabs and Unicode
// escapes. Reading takes the text of any RTF and skips destinations such as
// font and colour tables.

std::string rtfFromText(std::string_view text)
{
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc0 ";
    for (size_t i = 0; i < text.size();) {
        const uint32_t c = decodeUTF8(text, i);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\par\n";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x80) {
            out += char(c);
        } else {
            auto unit = [&](uint32_t u) { out += "\\u" + std::to_string(int16_t(uint16_t(u))) + " "; };
            if (c >= 0x10000) {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                unit(c);
            }
        }
    }
    out += '}';
    return out;
}

std::optional<std::string> textFromRTF(std::string_view rtf)
{
    if (rtf.substr(0, 5) != "{\\rtf")
        return std::nullopt;
    std::string out;
    int depth = 0;
    int skipDepth = 0; // inside a destination group that holds no text, its depth
    int fallback = 1, pendingSkip = 0;
    uint32_t highSurrogate = 0;
    bool groupStart = false;
    auto emit = [&](uint32_t c) {
        if (skipDepth == 0)
            appendUTF8(out, c);
    };
    for (size_t i = 0; i < rtf.size();) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            ++i;
            groupStart = true;
            continue;
        }
        if (c == '}') {
            if (skipDepth == depth)
                skipDepth = 0;
            --depth;
            ++i;
            continue;
        }
        const bool atGroupStart = std::exchange(groupStart, false);
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (pendingSkip > 0)
                --pendingSkip;
            else
                emit(uint8_t(c) < 0x80 ? uint8_t(c) : 0xFFFD);
            ++i;
            continue;
        }
        ++i;
        if (i >= rtf.size())
            break;
        const char n = rtf[i];
        if (n == '\\' || n == '{' || n == '}') {
            emit(uint8_t(n));
            ++i;
            continue;
        }
        if (n == '*') {
            if (atGroupStart && skipDepth == 0)
                skipDepth = depth;
            ++i;
            continue;
        }
        if (n == '\'') {
            unsigned byte = 0;
            if (i + 2 < rtf.size() + 0 && std::from_chars(rtf.data() + i + 1, rtf.data() + i + 3, byte, 16).ec == std::errc())
                emit(byte);
            i += 3;
            continue;
        }
        if (!((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z'))) {
            ++i; // other control symbols carry no text
            continue;
        }
        size_t start = i;
        while (i < rtf.size() && ((rtf[i] >= 'a' && rtf[i] <= 'z') || (rtf[i] >= 'A' && rtf[i] <= 'Z')))
            ++i;
        const std::string_view word = rtf.substr(start, i - start);
        size_t numStart = i;
        if (i < rtf.size() && rtf[i] == '-')
            ++i;
        while (i < rtf.size() && rtf[i] >= '0' && rtf[i] <= '9' && i - numStart < 10)
            ++i;
        int32_t param = 0;
        const bool hasParam = std::from_chars(rtf.data() + numStart, rtf.data() + i, param).ec == std::errc();
        if (i < rtf.size() && rtf[i] == ' ')
            ++i;
        if (atGroupStart && skipDepth == 0 &&
            (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info"))
            skipDepth = depth;
        if (word == "par" || word == "line")
            emit('\n');
        else if (word == "tab")
            emit('\t');
        else if (word == "uc" && hasParam)
            fallback = std::max(0, param);
        else if (word == "u" && hasParam) {
            const uint32_t unit = uint16_t(int16_t(param));
            if (unit >= 0xD800 && unit < 0xDC00) {
                highSurrogate = unit;
            } else if (unit >= 0xDC00 && unit < 0xE000 && highSurrogate) {
                emit(0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
                highSurrogate = 0;
            } else {
                emit(unit);
            }
            pendingSkip = fallback;
        }
    }
    return out;
}

} // namespace

std::optional<int32_t> ZKChangeSetXML::objectIdFromString(std::string_view text, std::string_view idPrefix)
{
    if (text.size() < idPrefix.size())
        return std::nullopt;
    return readInt32(text.substr(idPrefix.size()));
}

std::string ZKChangeSetXML::typeForObject(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null: return "";
    case Value::Type::String: return "string";
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real: return "real";
    case Value::Type::Date: return "date";
    case Value::Type::Dictionary: return "dict";
    case Value::Type::Object:
        if (dynamicRefCast<ZKTextStorage>(value.objectValue()))
            return "textdata";
        break;
    default: break;
    }
    ZK_NOT_REACHED("a value of a kind that a change log cannot hold");
    return "";
}

std::string ZKChangeSetXML::stringForObject(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null: return "";
    case Value::Type::String: return value.stringValue();
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real: return numberText(value);
    case Value::Type::Date: return xmlString(value.dateValue());
    case Value::Type::Dictionary: {
        std::string out;
        appendOpenStep(out, value);
        return out;
    }
    case Value::Type::Object:
        if (Ref<ZKTextStorage> text = dynamicRefCast<ZKTextStorage>(value.objectValue()))
            return base64EncodedString(std::string_view(rtfFromText(text->string())));
        break;
    default: break;
    }
    ZK_NOT_REACHED("a value of a kind that a change log cannot hold");
    return "";
}

Value ZKChangeSetXML::objectForString(const std::optional<std::string>& string, std::string_view ofType)
{
    if (!string)
        return Value();
    const std::string& text = *string;
    if (ofType == "string")
        return Value(text);
    if (ofType == "real") {
        // The leading number of the text; 0 when there is none.
        size_t start = text.find_first_not_of(" \t\n");
        double d = 0;
        if (start != std::string::npos)
            std::from_chars(text.data() + start + (text[start] == '+' ? 1 : 0), text.data() + text.size(), d);
        return Value(d);
    }
    if (ofType == "date") {
        if (std::optional<SystemDate> date = systemDateFromXMLString(text))
            return Value(*date);
        logWarning("Change log: unreadable date \"" + text + "\"");
        return Value();
    }
    if (ofType == "textdata") {
        std::optional<Data> data = base64DecodedDataIgnoringWhitespace(text);
        std::optional<std::string> plain =
            data ? textFromRTF(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()))
                 : std::nullopt;
        if (!plain) {
            logError("Error reading RTF.");
            return Value();
        }
        return Value(Ref<Object>(make<ZKTextStorage>(std::move(*plain), nullptr)));
    }
    if (ofType == "dict") {
        if (std::optional<Value> v = OpenStepReader(text).readDocument())
            return *v;
        logWarning("Change log: unreadable dictionary value");
        return Value();
    }
    if (!ofType.empty())
        ZK_NOT_REACHED("unknown change value type \"" + std::string(ofType) + "\"");
    return Value();
}

void ZKChangeSetXML::writeContentsXML(const VDChangeSet& changeSet, VFXMLDocument& xml, std::string_view idPrefix)
{
    if (changeSet.user()) {
        xml.setAttribute("user", *changeSet.user());
        if (changeSet.date())
            xml.setAttribute("date", xmlString(*changeSet.date()));
        if (changeSet.timestamp())
            xml.setAttribute("timestamp", xmlString(*changeSet.timestamp()));
    }
    for (const Ref<VDDifference>& d : changeSet.differences())
        writeXML(*d, xml, idPrefix);
}

bool ZKChangeSetXML::readContentsXML(VDChangeSet& changeSet, VFXMLCursor& cursor, std::string_view idPrefix,
                                     Error* error)
{
    changeSet.setUser(cursor.attributeNamed("user"));
    for (const char* name : {"date", "timestamp"}) {
        std::optional<std::string> text = cursor.attributeNamed(name);
        if (!text)
            continue;
        std::optional<SystemDate> date = systemDateFromXMLString(*text);
        if (!date)
            return fail(error, VFXMLErrorDomain, kMalformedChange,
                        "Change log: a change set has an invalid \"" + std::string(name) + "\" value \"" + *text +
                            "\"");
        if (std::string_view(name) == "date")
            changeSet.setDate(date);
        else
            changeSet.setTimestamp(date);
    }
    if (!cursor.attributeNamed("timestamp"))
        changeSet.setTimestamp(changeSet.date());

    while (cursor.openNextChildElementNamed("change")) {
        Ref<VDDifference> d;
        if (cursor.attributeNamed("attribute"))
            d = attributeDifferenceWithXML(cursor, idPrefix, error);
        else if (cursor.attributeNamed("from-position") && cursor.attributeNamed("to-position"))
            d = moveDifferenceWithXML(cursor, idPrefix, error);
        else
            d = insertDifferenceWithXML(cursor, idPrefix, error);
        cursor.closeElement();
        if (!d)
            return false;
        changeSet.addDifference(std::move(d));
    }
    return true;
}

void ZKChangeSetXML::writeXML(const VDDifference& difference, VFXMLDocument& xml, std::string_view idPrefix)
{
    xml.pushElement("change");
    xml.setAttribute("idref", idString(idPrefix, difference.objectId()));
    if (difference.isAttributeDifference()) {
        const auto& d = static_cast<const VDAttributeDifference&>(difference);
        xml.setAttribute("attribute", d.attributeKey());
        xml.setAttribute("type", typeForObject(d.oldValue().isNull() ? d.newValue() : d.oldValue()));
        if (!d.oldValue().isNull())
            xml.setAttribute("from", stringForObject(d.oldValue()));
        if (!d.newValue().isNull())
            xml.setAttribute("to", stringForObject(d.newValue()));
    } else if (difference.isMoveDifference()) {
        const auto& d = static_cast<const VDMoveDifference&>(difference);
        xml.setAttribute("from", idString(idPrefix, d.oldParentId()));
        xml.setAttribute("from-position", std::to_string(d.oldPosition()));
        xml.setAttribute("to", idString(idPrefix, d.newParentId()));
        xml.setAttribute("to-position", std::to_string(d.newPosition()));
    } else {
        const auto& d = static_cast<const VDInsertDifference&>(difference);
        xml.setAttribute(d.isDeletion() ? "from" : "to", idString(idPrefix, d.parentId()));
        xml.setAttribute(d.isDeletion() ? "from-position" : "to-position", std::to_string(d.position()));
        if (!d.isDeletion() && d.isResurrection())
            xml.setAttribute("resurrection", "yes");
    }
    if (difference.resolved())
        xml.setAttribute("resolved", "yes");
    if (difference.isInsertDifference())
        for (const Ref<VDAttributeDifference>& a :
             static_cast<const VDInsertDifference&>(difference).attributeDifferences())
            writeXML(*a, xml, idPrefix);
    xml.popElement();
}

Ref<VDAttributeDifference> ZKChangeSetXML::attributeDifferenceWithXML(VFXMLCursor& cursor, std::string_view idPrefix,
                                                                      Error* error)
{
    int32_t id = 0;
    if (!readId(cursor, "idref", idPrefix, id, error))
        return nullptr;
    const std::string type = cursor.attributeNamed("type").value_or("");
    std::optional<std::string> key = cursor.attributeNamed("attribute");
    if (!key) {
        malformed(error, "attribute", key);
        return nullptr;
    }
    auto d = make<VDAttributeDifference>(id, std::move(*key), objectForString(cursor.attributeNamed("from"), type),
                                         objectForString(cursor.attributeNamed("to"), type));
    d->setResolved(cursor.attributeNamed("resolved").has_value());
    return d;
}

Ref<VDMoveDifference> ZKChangeSetXML::moveDifferenceWithXML(VFXMLCursor& cursor, std::string_view idPrefix,
                                                            Error* error)
{
    int32_t id = 0, from = 0, to = 0, fromPosition = 0, toPosition = 0;
    if (!readId(cursor, "idref", idPrefix, id, error) || !readId(cursor, "from", idPrefix, from, error) ||
        !readId(cursor, "to", idPrefix, to, error) || !readPosition(cursor, "from-position", fromPosition, error) ||
        !readPosition(cursor, "to-position", toPosition, error))
        return nullptr;
    auto d = make<VDMoveDifference>(id, fromPosition, from, toPosition, to);
    d->setResolved(cursor.attributeNamed("resolved").has_value());
    return d;
}

Ref<VDInsertDifference> ZKChangeSetXML::insertDifferenceWithXML(VFXMLCursor& cursor, std::string_view idPrefix,
                                                                Error* error)
{
    int32_t id = 0, parent = 0, position = 0;
    if (!readId(cursor, "idref", idPrefix, id, error))
        return nullptr;
    const bool isDeletion = cursor.attributeNamed("from").has_value();
    if (!readId(cursor, isDeletion ? "from" : "to", idPrefix, parent, error) ||
        !readPosition(cursor, isDeletion ? "from-position" : "to-position", position, error))
        return nullptr;
    // A deletion is read with the resurrection flag set, as it always was.
    const bool resurrection = isDeletion || cursor.attributeNamed("resurrection").has_value();
    ValueDictionary attributes;
    while (cursor.openNextChildElementNamed("change")) {
        Ref<VDAttributeDifference> a = attributeDifferenceWithXML(cursor, idPrefix, error);
        cursor.closeElement();
        if (!a)
            return nullptr;
        if (!a->replacementValue().isNull())
            attributes.insert_or_assign(a->attributeKey(), a->replacementValue());
    }
    const std::string className = idPrefix == "t" ? "ZKTask" : "ZKResource";
    auto d = make<VDInsertDifference>(id, std::move(attributes), className, isDeletion, resurrection, position, parent);
    d->setResolved(cursor.attributeNamed("resolved").has_value());
    return d;
}

} // namespace zk
