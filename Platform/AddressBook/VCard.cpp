#include "Platform/AddressBook/VCard.h"

#include "Platform/AddressBook/AddressBookProperties.h"
#include "Platform/Foundation/Base64.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zk {

namespace {

// Thrown inside the reader only; parseVCard turns it into an Error.
struct ReadFailure {
    long code;
    std::string message;
};

[[noreturn]] void refuse(size_t line, const std::string& what)
{
    throw ReadFailure{AddressBookMalformedCardError, "line " + std::to_string(line) + ": " + what};
}

std::string lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && lower(a) == lower(b);
}

// The offset of the first byte that is not part of well-formed UTF-8
// (overlong forms, surrogates and values above U+10FFFF included), or npos.
size_t invalidUTF8Offset(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        auto c = uint8_t(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return i;
        if (i + size_t(n) >= s.size())
            return i;
        for (int k = 1; k <= n; ++k) {
            auto d = uint8_t(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += size_t(n) + 1;
    }
    return std::string_view::npos;
}

struct ContentLine {
    size_t lineNumber;
    std::string raw;     // the unfolded line
    std::string name;    // upper case, without group
    std::vector<std::pair<std::string, std::vector<std::string>>> params;  // names upper case
    std::string value;   // as written (escaped)

    const std::vector<std::string>* param(std::string_view key) const
    {
        for (const auto& [k, v] : params)
            if (k == key)
                return &v;
        return nullptr;
    }
    std::string firstParam(std::string_view key) const
    {
        const auto* p = param(key);
        return p && !p->empty() ? p->front() : std::string();
    }
    // Every value of every TYPE parameter, lower case, commas split.
    std::vector<std::string> types() const
    {
        std::vector<std::string> result;
        for (const auto& [k, values] : params) {
            if (k != "TYPE")
                continue;
            for (const auto& v : values)
                result.push_back(lower(v));
        }
        return result;
    }
};

bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

ContentLine parseContentLine(std::string raw, size_t lineNumber)
{
    if (raw.find_first_of(std::string_view("\r\0", 2)) != std::string::npos)
        refuse(lineNumber, "a control character inside the line");
    ContentLine line{lineNumber, std::move(raw), {}, {}, {}};
    const std::string& s = line.raw;
    size_t i = 0;
    while (i < s.size() && isNameChar(s[i]))
        ++i;
    if (i == 0)
        refuse(lineNumber, "no property name");
    // An optional group ("item1.EMAIL") comes before the name.
    if (i < s.size() && s[i] == '.') {
        size_t start = ++i;
        while (i < s.size() && isNameChar(s[i]))
            ++i;
        if (i == start)
            refuse(lineNumber, "no property name after the group");
        line.name = lower(s.substr(start, i - start));
    } else {
        line.name = lower(s.substr(0, i));
    }
    for (char& c : line.name)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    while (i < s.size() && s[i] == ';') {
        ++i;
        size_t start = i;
        while (i < s.size() && isNameChar(s[i]))
            ++i;
        if (i == start)
            refuse(lineNumber, "a parameter of " + line.name + " has no name");
        std::string key = s.substr(start, i - start);
        for (char& c : key)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        std::vector<std::string> values;
        if (i < s.size() && s[i] == '=') {
            ++i;
            for (;;) {
                std::string v;
                if (i < s.size() && s[i] == '"') {
                    size_t close = s.find('"', i + 1);
                    if (close == std::string::npos)
                        refuse(lineNumber, "a quoted parameter value of " + line.name + " is not closed");
                    v = s.substr(i + 1, close - i - 1);
                    i = close + 1;
                } else {
                    size_t end = s.find_first_of(",;:", i);
                    if (end == std::string::npos)
                        refuse(lineNumber, "no ':' after the parameters of " + line.name);
                    v = s.substr(i, end - i);
                    if (v.find('"') != std::string::npos)
                        refuse(lineNumber, "a parameter value of " + line.name + " holds a '\"' outside quotes");
                    i = end;
                }
                values.push_back(std::move(v));
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                break;
            }
        } else {
            // vCard 2.1 style bare parameter ("EMAIL;WORK:"), read as a type.
            values.push_back(key);
            key = "TYPE";
        }
        line.params.emplace_back(std::move(key), std::move(values));
    }
    if (i >= s.size() || s[i] != ':')
        refuse(lineNumber, "no ':' after " + line.name);
    line.value = s.substr(i + 1);
    return line;
}

std::string unescapeText(std::string_view s)
{
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            r += s[i];
            continue;
        }
        char n = s[++i];
        r += (n == 'n' || n == 'N') ? '\n' : n;
    }
    return r;
}

// Splits at ';' that are not escaped, then unescapes each part.
std::vector<std::string> splitStructured(std::string_view s)
{
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            current += s[i];
            current += s[++i];
        } else if (s[i] == ';') {
            parts.push_back(unescapeText(current));
            current.clear();
        } else {
            current += s[i];
        }
    }
    parts.push_back(unescapeText(current));
    return parts;
}

std::optional<int64_t> parseInteger(std::string_view s)
{
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<double> parseReal(std::string_view s)
{
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string stripUTF8BOM(std::string_view text)
{
    if (text.size() >= 3 && uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBB && uint8_t(text[2]) == 0xBF)
        text.remove_prefix(3);
    return std::string(text);
}

// The card's logical lines, unfolded, with the number of their first
// physical line.
std::vector<std::pair<std::string, size_t>> unfold(const std::string& text)
{
    std::vector<std::pair<std::string, size_t>> lines;
    size_t start = 0, number = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
            lines.back().first.append(line.substr(1));
        else
            lines.emplace_back(std::string(line), number);
        if (end == text.size())
            break;
        start = end + 1;
    }
    return lines;
}

void readEmail(VCardCard& card, const ContentLine& line, std::vector<long>& preferences)
{
    std::string label = AddressBookEmailOtherLabel;
    bool preferred = false;
    for (const std::string& t : line.types()) {
        if (t == "work")
            label = AddressBookEmailWorkLabel;
        else if (t == "home")
            label = AddressBookEmailHomeLabel;
        else if (t == "pref")
            preferred = true;
    }
    // PREF runs from 1 (most preferred) to 100; 3.0's TYPE=pref counts as 1.
    long preference = preferred ? 1 : 101;
    if (std::string pref = line.firstParam("PREF"); !pref.empty()) {
        auto p = parseInteger(pref);
        if (!p || *p < 1 || *p > 100)
            refuse(line.lineNumber, "PREF of EMAIL is not a number from 1 to 100");
        preference = long(*p);
    }
    std::string value = unescapeText(line.value);
    std::string identifier = line.firstParam("X-ZK-ID");
    if (identifier.empty() || !card.emails.addValue(value, label, identifier))
        card.emails.addValue(value, label);
    preferences.push_back(preference);
}

void readPhoto(VCardCard& card, const ContentLine& line)
{
    std::optional<Data> data;
    std::string mediaType;
    std::string encoding = lower(line.firstParam("ENCODING"));
    if (encoding == "b" || encoding == "base64") {
        data = base64DecodedDataIgnoringWhitespace(line.value);
        std::string type = lower(line.firstParam("TYPE"));
        if (!type.empty())
            mediaType = type.find('/') == std::string::npos ? "image/" + type : type;
    } else if (line.value.size() > 5 && equalsIgnoringCase(line.value.substr(0, 5), "data:")) {
        size_t comma = line.value.find(',');
        if (comma == std::string::npos)
            refuse(line.lineNumber, "PHOTO data URI has no ','");
        std::string header = line.value.substr(5, comma - 5);
        if (header.size() < 7 || !equalsIgnoringCase(header.substr(header.size() - 7), ";base64"))
            refuse(line.lineNumber, "PHOTO data URI is not base64");
        mediaType = lower(header.substr(0, header.size() - 7));
        data = base64DecodedDataIgnoringWhitespace(std::string_view(line.value).substr(comma + 1));
    } else {
        // A photo by reference: kept as it is, never fetched.
        card.unknownLines.push_back(line.raw);
        return;
    }
    if (!data)
        refuse(line.lineNumber, "PHOTO is not valid base64");
    // Only a plain media type is kept: it is written back inside a data URI
    // or a parameter.
    if (mediaType.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789/.+-") != std::string::npos
        || std::count(mediaType.begin(), mediaType.end(), '/') != 1)
        mediaType.clear();
    card.photo = std::move(*data);
    card.photoMediaType = mediaType;
}

void readCustom(VCardCard& card, const ContentLine& line)
{
    std::string name = line.firstParam("X-NAME");
    if (name.empty())
        refuse(line.lineNumber, "X-ZK-PROPERTY has no X-NAME");
    std::string type = lower(line.firstParam("X-TYPE"));
    Value value;
    if (type == "string" || type.empty()) {
        value = unescapeText(line.value);
    } else if (type == "integer") {
        auto v = parseInteger(line.value);
        if (!v)
            refuse(line.lineNumber, "X-ZK-PROPERTY " + name + " is not an integer");
        value = *v;
    } else if (type == "real") {
        auto v = parseReal(line.value);
        if (!v)
            refuse(line.lineNumber, "X-ZK-PROPERTY " + name + " is not a finite number");
        value = *v;
    } else if (type == "data") {
        auto v = base64DecodedDataIgnoringWhitespace(line.value);
        if (!v)
            refuse(line.lineNumber, "X-ZK-PROPERTY " + name + " is not valid base64");
        value = std::move(*v);
    } else {
        refuse(line.lineNumber, "X-ZK-PROPERTY " + name + " has the unknown type '" + type + "'");
    }
    card.customValues[name] = std::move(value);
}

VCardCard readCard(std::string_view input)
{
    if (input.size() > vCardMaximumSize)
        throw ReadFailure{AddressBookCardTooLargeError,
                          "the card is larger than " + std::to_string(vCardMaximumSize) + " bytes"};
    std::string text = stripUTF8BOM(input);
    if (size_t bad = invalidUTF8Offset(text); bad != std::string_view::npos)
        refuse(size_t(std::count(text.begin(), text.begin() + long(bad), '\n')) + 1, "the text is not UTF-8");

    VCardCard card;
    enum { Before, Inside, After } state = Before;
    bool haveVersion = false, haveUID = false, haveFN = false, haveN = false, haveNickname = false,
         haveKind = false, havePhoto = false, haveFlags = false;
    std::vector<long> emailPreferences;
    size_t lastLine = 0;
    for (auto& [raw, number] : unfold(text)) {
        lastLine = number;
        if (raw.empty())
            continue;
        if (raw.size() > 0 && raw.find_first_not_of(" \t") == std::string::npos)
            continue;
        ContentLine line = parseContentLine(std::move(raw), number);
        if (state == After) {
            if (line.name == "BEGIN")
                refuse(number, "a second card follows the first");
            refuse(number, "text after END:VCARD");
        }
        if (state == Before) {
            if (line.name != "BEGIN" || !equalsIgnoringCase(line.value, "VCARD"))
                refuse(number, "the card does not start with BEGIN:VCARD");
            state = Inside;
            continue;
        }
        const std::string& name = line.name;
        if (name == "BEGIN")
            refuse(number, "a card inside a card");
        if (name == "END") {
            if (!equalsIgnoringCase(line.value, "VCARD"))
                refuse(number, "END of something other than VCARD");
            state = After;
            continue;
        }
        if (name == "VERSION") {
            if (haveVersion)
                refuse(number, "a second VERSION");
            if (line.value == "4.0")
                card.version = VCardVersion::V4;
            else if (line.value == "3.0")
                card.version = VCardVersion::V3;
            else
                refuse(number, "unsupported vCard version '" + line.value + "'");
            haveVersion = true;
        } else if (name == "UID" && (haveUID || line.value.empty())) {
            // A second UID is invalid and an empty one says nothing: both
            // are dropped, so that a rewritten card keeps the first real one.
        } else if (name == "UID") {
            card.uid = unescapeText(line.value);
            haveUID = true;
        } else if (name == "KIND" && haveKind) {
            // Only the first KIND counts; later ones are dropped.
        } else if (name == "KIND" && (equalsIgnoringCase(line.value, "group") || equalsIgnoringCase(line.value, "individual"))) {
            card.isGroup = equalsIgnoringCase(line.value, "group");
            haveKind = true;
        } else if (name == "KIND") {
            card.unknownLines.push_back(line.raw);
            haveKind = true;
        } else if (name == "FN" && !haveFN) {
            card.formattedName = unescapeText(line.value);
            haveFN = true;
        } else if (name == "N" && haveN) {
            // A card has one N. A second one is dropped: kept as an unknown
            // line it would become the first N of a group card (which
            // writes none of its own) when the card is read again.
        } else if (name == "N") {
            card.nameComponents = splitStructured(line.value);
            if (card.nameComponents.size() > 5)
                refuse(number, "N has more than five components");
            card.nameComponents.resize(5);
            haveN = true;
        } else if (name == "NICKNAME" && !haveNickname && !line.value.empty()) {
            card.nickname = unescapeText(line.value);
            haveNickname = true;
        } else if (name == "EMAIL") {
            readEmail(card, line, emailPreferences);
        } else if (name == "PHOTO" && !havePhoto) {
            readPhoto(card, line);
            havePhoto = !card.photo.empty();
        } else if (name == "MEMBER") {
            card.members.push_back(unescapeText(line.value));
        } else if (name == "X-ZK-PERSON-FLAGS" && !haveFlags) {
            auto flags = parseInteger(line.value);
            if (!flags)
                refuse(number, "X-ZK-PERSON-FLAGS is not an integer");
            card.personFlags = *flags;
            haveFlags = true;
        } else if (name == "X-ZK-PROPERTY") {
            readCustom(card, line);
        } else {
            card.unknownLines.push_back(line.raw);
        }
    }
    if (state == Before)
        refuse(lastLine, "no BEGIN:VCARD");
    if (state == Inside)
        refuse(lastLine, "no END:VCARD");
    if (!haveVersion)
        refuse(lastLine, "the card has no VERSION");
    // The most preferred address is the primary one (the first among
    // equals, so the first of all when none is marked).
    if (!emailPreferences.empty()) {
        size_t best = size_t(std::min_element(emailPreferences.begin(), emailPreferences.end()) - emailPreferences.begin());
        card.emails.setPrimaryIdentifier(card.emails.identifierAtIndex(best));
    }
    return card;
}

// Escapes a text value (backslash, line break, comma, semicolon).
std::string escapeText(std::string_view s)
{
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\r': break;
        case ',': r += "\\,"; break;
        case ';': r += "\\;"; break;
        default: r += c;
        }
    }
    return r;
}

// A parameter value, quoted when it holds a separator. Double quotes and
// line breaks cannot appear in one and are dropped.
std::string paramValue(std::string_view s)
{
    std::string clean;
    for (char c : s)
        if (c != '"' && c != '\r' && c != '\n')
            clean += c;
    if (clean.find_first_of(";:,") != std::string::npos)
        return '"' + clean + '"';
    return clean;
}

// Folds a line at 75 octets without splitting a UTF-8 sequence.
void appendFolded(std::string& out, const std::string& line)
{
    size_t start = 0, limit = 75;
    while (line.size() - start > limit) {
        size_t cut = start + limit;
        while (cut > start && (uint8_t(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line, start, cut - start);
        out += "\r\n ";
        start = cut;
        limit = 74;  // the leading blank counts
    }
    out.append(line, start, std::string::npos);
    out += "\r\n";
}

std::string formatReal(double v)
{
    char buffer[64];
    auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, p);
}

} // namespace

std::optional<VCardCard> parseVCard(std::string_view text, Error* error)
{
    try {
        return readCard(text);
    } catch (const ReadFailure& failure) {
        fail(error, AddressBookErrorDomain, failure.code, failure.message);
        return std::nullopt;
    }
}

std::string writeVCard(const VCardCard& card)
{
    bool v4 = card.version == VCardVersion::V4;
    std::string out;
    auto line = [&](const std::string& l) { appendFolded(out, l); };
    line("BEGIN:VCARD");
    line(v4 ? "VERSION:4.0" : "VERSION:3.0");
    if (card.isGroup)
        line("KIND:group");
    if (!card.uid.empty())
        line("UID:" + escapeText(card.uid));
    line("FN:" + escapeText(card.formattedName));
    if (!card.isGroup || !v4) {
        std::vector<std::string> n = card.nameComponents;
        n.resize(5);
        if (card.isGroup && n[0].empty())
            n[0] = card.formattedName;
        std::string value;
        for (size_t i = 0; i < 5; ++i)
            value += (i ? ";" : "") + escapeText(n[i]);
        line("N:" + value);
    }
    if (!card.nickname.empty())
        line("NICKNAME:" + escapeText(card.nickname));
    if (card.personFlags)
        line("X-ZK-PERSON-FLAGS:" + std::to_string(*card.personFlags));
    for (const auto& e : card.emails.entries()) {
        bool primary = e.identifier == card.emails.primaryIdentifier();
        std::string l = "EMAIL";
        std::string type = e.label == AddressBookEmailWorkLabel || e.label == AddressBookEmailHomeLabel
            ? e.label : std::string(AddressBookEmailOtherLabel);
        if (v4) {
            l += ";TYPE=" + type;
            if (primary)
                l += ";PREF=1";
        } else {
            l += ";TYPE=internet," + type + (primary ? ",pref" : "");
        }
        l += ";X-ZK-ID=" + paramValue(e.identifier) + ":" + escapeText(e.value);
        line(l);
    }
    if (!card.photo.empty()) {
        if (v4) {
            std::string type = card.photoMediaType.empty() ? "application/octet-stream" : card.photoMediaType;
            line("PHOTO:data:" + type + ";base64," + base64EncodedString(card.photo));
        } else {
            // 3.0 names image types by their subtype ("PNG").
            std::string type = card.photoMediaType;
            if (type.rfind("image/", 0) == 0)
                type.erase(0, 6);
            for (char& c : type)
                if (c >= 'a' && c <= 'z')
                    c = char(c - 'a' + 'A');
            line("PHOTO;ENCODING=b" + (type.empty() ? std::string() : ";TYPE=" + paramValue(type)) + ":"
                 + base64EncodedString(card.photo));
        }
    }
    for (const auto& m : card.members)
        line("MEMBER:" + escapeText(m));
    for (const auto& [name, value] : card.customValues) {
        std::string l = "X-ZK-PROPERTY;X-NAME=" + paramValue(name) + ";X-TYPE=";
        switch (value.type()) {
        case Value::Type::Integer: l += "integer:" + std::to_string(value.integerValue()); break;
        case Value::Type::Real: l += "real:" + formatReal(value.doubleValue()); break;
        case Value::Type::Data: l += "data:" + base64EncodedString(value.dataValue()); break;
        default: l += "string:" + escapeText(value.stringValue()); break;
        }
        line(l);
    }
    for (const auto& u : card.unknownLines)
        line(u);
    line("END:VCARD");
    return out;
}

} // namespace zk
