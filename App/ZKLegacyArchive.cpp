// The project part of the legacy archive and the keys every model object
// and project item shares.

#include "App/ZKLegacyArchive.h"

#include "App/ZKLegacyArchiveValues.h"

#include "Model/Plan/ZKAttachment.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKProjectItem.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Foundation/Unicode.h"

#include <system_error>

namespace zk {

using namespace legacy;

namespace {

// Notes travel as RTF. The writer makes a plain RTF document of the text
// (non-ASCII as \uN with a "?" fallback); the reader takes the text of any
// RTF, skipping groups of destinations, or a plain string as it is.
std::string rtfFromText(const std::string& text)
{
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1 ";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = c;
        size_t length = 1;
        if (c >= 0xf0 && i + 3 < text.size()) {
            code = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3fu) << 12) | ((text[i + 2] & 0x3fu) << 6) | (text[i + 3] & 0x3fu);
            length = 4;
        } else if (c >= 0xe0 && i + 2 < text.size()) {
            code = ((c & 0x0fu) << 12) | ((text[i + 1] & 0x3fu) << 6) | (text[i + 2] & 0x3fu);
            length = 3;
        } else if (c >= 0xc0 && i + 1 < text.size()) {
            code = ((c & 0x1fu) << 6) | (text[i + 1] & 0x3fu);
            length = 2;
        }
        i += length;
        if (code == '\\' || code == '{' || code == '}') {
            out += '\\';
            out += char(code);
        } else if (code == '\n') {
            out += "\\par\n";
        } else if (code < 0x80) {
            out += char(code);
        } else if (code < 0x10000) {
            out += "\\u" + std::to_string(int16_t(uint16_t(code))) + "?";
        } else {
            const uint32_t v = code - 0x10000;
            out += "\\u" + std::to_string(int16_t(uint16_t(0xd800 + (v >> 10)))) + "?";
            out += "\\u" + std::to_string(int16_t(uint16_t(0xdc00 + (v & 0x3ff)))) + "?";
        }
    }
    out += "}";
    return out;
}

std::string textFromRTF(const std::string& rtf)
{
    if (rtf.rfind("{\\rtf", 0) != 0)
        return rtf;
    std::string out;
    // Depth at which a skipped destination started, or -1.
    int depth = 0;
    int skipFrom = -1;
    int skipAfterUnicode = 0;
    uint32_t highSurrogate = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            if (skipFrom < 0 && i + 2 < rtf.size() && rtf[i + 1] == '\\' && rtf[i + 2] == '*')
                skipFrom = depth;
            continue;
        }
        if (c == '}') {
            if (skipFrom == depth)
                skipFrom = -1;
            --depth;
            continue;
        }
        if (c == '\\' && i + 1 < rtf.size()) {
            const char next = rtf[i + 1];
            if (next == '\\' || next == '{' || next == '}') {
                if (skipFrom < 0)
                    out += next;
                ++i;
                continue;
            }
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                ++j;
            const std::string word = rtf.substr(i + 1, j - i - 1);
            size_t k = j;
            if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
                ++k;
                while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k])) && k - j < 12)
                    ++k;
            }
            const std::string number = rtf.substr(j, k - j);
            if (k < rtf.size() && rtf[k] == ' ')
                ++k;
            i = k - 1;
            if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info")
                skipFrom = skipFrom < 0 ? depth : skipFrom;
            if (skipFrom >= 0)
                continue;
            if (word == "par" || word == "line") {
                out += '\n';
            } else if (word == "tab") {
                out += '\t';
            } else if (word == "u" && !number.empty()) {
                const uint32_t code = uint16_t(int16_t(std::stol(number)));
                if (code >= 0xd800 && code < 0xdc00) {
                    highSurrogate = code;
                } else if (code >= 0xdc00 && code < 0xe000 && highSurrogate) {
                    appendUTF8(out, 0x10000 + ((highSurrogate - 0xd800) << 10) + (code - 0xdc00));
                    highSurrogate = 0;
                } else {
                    appendUTF8(out, code);
                }
                skipAfterUnicode = 1;
            } else if (word.empty() && next == '\'' && i + 2 < rtf.size()) {
                // \'hh: a byte of the Windows Latin 1 code page.
                const std::string hex = rtf.substr(i + 2, 2);
                i += 3;
                if (skipAfterUnicode > 0) {
                    --skipAfterUnicode;
                    continue;
                }
                appendUTF8(out, uint32_t(std::strtoul(hex.c_str(), nullptr, 16)));
            }
            continue;
        }
        if (skipFrom >= 0 || c == '\r' || c == '\n')
            continue;
        if (skipAfterUnicode > 0) {
            --skipAfterUnicode;
            continue;
        }
        out += c;
    }
    return out;
}

bool hasParentTraversal(const std::filesystem::path& path)
{
    for (const auto& part : path)
        if (part == "..")
            return true;
    return false;
}

} // namespace

ZKLegacyArchive::ZKLegacyArchive(ZKProject& project) : project_(project) {}

// --- Project part

ValueDictionary ZKLegacyArchive::projectSettingsSnapshot() const
{
    ValueDictionary dict;
    dict["displayDates"] = Value(project_.displayDates());
    dict["displayTimes"] = Value(project_.displayTimes());
    dict["displaySeconds"] = Value(project_.displaySeconds());
    dict["flatNumbering"] = Value(project_.useFlatNumbering());
    if (project_.selectedCurrency())
        dict["currencyStyle"] = Value(project_.selectedCurrency()->displayName());
    return dict;
}

void ZKLegacyArchive::loadProjectSettingsFromArchive(const ValueDictionary& archive)
{
    loadObjectAttributes(project_, archive);
    if (entryIn(archive, "displayDates"))
        project_.setDisplayDates(boolIn(archive, "displayDates", false));
    if (entryIn(archive, "displayTimes"))
        project_.setDisplayTimes(boolIn(archive, "displayTimes", false));
    if (entryIn(archive, "displaySeconds"))
        project_.setDisplaySeconds(boolIn(archive, "displaySeconds", false));
    if (entryIn(archive, "flatNumbering"))
        project_.setUseFlatNumbering(boolIn(archive, "flatNumbering", false));
    Ref<ZKCurrency> currency;
    if (entryIn(archive, "currencyStyle"))
        currency = ZKCurrency::currencyForDisplayName(stringIn(archive, "currencyStyle").value_or(std::string()));
    else if (entryIn(archive, "currencyCode"))
        currency = ZKCurrency::currencyForCode(stringIn(archive, "currencyCode").value_or(std::string()));
    else
        currency = ZKCurrency::currencyForCurrentLocale();
    if (currency)
        project_.setSelectedCurrency(currency);
}

ValueDictionary ZKLegacyArchive::archivePropertyList(const ValueArray& displayProperties) const
{
    ValueDictionary dict;
    dict["displayProperties"] = Value(displayProperties);
    for (auto& [key, value] : projectSettingsSnapshot())
        dict[key] = value;
    const auto strings = [](const std::vector<std::string>& keys) {
        ValueArray array;
        for (const std::string& key : keys)
            array.push_back(Value(key));
        return Value(std::move(array));
    };
    dict["taskUserKeys"] = strings(project_.taskUserDataKeys());
    dict["resourceUserKeys"] = strings(project_.resourceUserDataKeys());
    dict["projectUserKeys"] = strings(project_.projectUserDataKeys());
    dict["version"] = Value(currentVersion);
    return dict;
}

bool ZKLegacyArchive::loadArchivePropertyList(const ValueDictionary& archive)
{
    const Value* version = entryIn(archive, "version");
    const int64_t number = version && version->isNumber() ? version->integerValue() : 0;
    loadingVersion_ = int32In(archive, "version", number > 0 ? std::numeric_limits<int32_t>::max() : 0);
    if (loadingVersion_ > currentVersion && newerVersionHandler_ && !newerVersionHandler_(number))
        return false;
    loadProjectSettingsFromArchive(archive);
    const struct {
        const char* key;
        const std::type_info& type;
        const std::vector<std::string>& (ZKProject::*current)() const;
    } lists[] = {
        {"taskUserKeys", typeid(ZKTask), &ZKProject::taskUserDataKeys},
        {"resourceUserKeys", typeid(ZKResource), &ZKProject::resourceUserDataKeys},
        {"projectUserKeys", typeid(ZKProject), &ZKProject::projectUserDataKeys},
    };
    for (const auto& list : lists) {
        const Value* keys = entryIn(archive, list.key);
        if (!keys || !keys->isArray())
            continue;
        const std::vector<std::string> existing = (project_.*list.current)();
        for (const Value& key : keys->arrayValue()) {
            if (!key.isString() || key.stringValue().empty())
                continue;
            if (std::find(existing.begin(), existing.end(), key.stringValue()) != existing.end())
                continue;
            project_.changeUserInfoKeyFrom(std::nullopt, key.stringValue(), list.type);
        }
    }
    return true;
}

// --- Model objects

ValueDictionary ZKLegacyArchive::objectArchiveDictionary(const ZKObject& object) const
{
    ValueDictionary dict;
    dict["objectId"] = Value(object.objectId());
    if (object.userData() && !object.userData()->empty()) {
        ValueDictionary data;
        for (const auto& [key, value] : *object.userData())
            data[key] = Value(value);
        dict["userData"] = Value(std::move(data));
    }
    if (object.hasNote())
        dict["notes"] = Value(rtfFromText(object.noteString()));
    if (!object.attachments().empty()) {
        ValueArray list;
        for (const Ref<ZKAttachment>& attachment : object.attachments())
            list.push_back(Value(attachment->archiveDictionary()));
        dict["attachments"] = Value(std::move(list));
    }
    return dict;
}

void ZKLegacyArchive::loadObjectAttributes(ZKObject& object, const ValueDictionary& archive) const
{
    object.setObjectId(int32In(archive, "objectId", 0));
    if (const Value* data = entryIn(archive, "userData"); data && data->isDictionary()) {
        ZKObject::UserData userData;
        for (const auto& [key, value] : data->dictionaryValue()) {
            if (value.isString())
                userData[key] = value.stringValue();
            else if (value.isInteger())
                userData[key] = std::to_string(value.integerValue());
            else if (value.isReal())
                userData[key] = std::to_string(value.doubleValue());
        }
        object.setUserData(std::move(userData));
    }
}

void ZKLegacyArchive::loadObjectRelationships(ZKObject& object, const ValueDictionary& archive) const
{
    if (std::optional<std::string> notes = stringIn(archive, "notes"))
        object.setNotes(Value(textFromRTF(*notes)));
    const Value* attachments = entryIn(archive, "attachments");
    if (!attachments)
        return;
    for (const Value& entry : attachments->arrayValue()) {
        if (!entry.isDictionary())
            continue;
        Ref<ZKAttachment> attachment;
        // Only a file inside the document's own folder is attached as a
        // file; any other path stays a reference that is never read, so a
        // plan cannot make a save copy an outside file into the package.
        if (std::optional<std::string> path = stringIn(entry.dictionaryValue(), "externalPath");
            path && !path->empty() && documentFolder_) {
            const std::filesystem::path relative(*path);
            std::error_code code;
            if (relative.is_relative() && !hasParentTraversal(relative)
                && std::filesystem::is_regular_file(*documentFolder_ / relative, code))
                attachment = make<ZKAttachment>(*documentFolder_ / relative);
        }
        if (!attachment)
            attachment = make<ZKAttachment>(entry.dictionaryValue());
        if (attachment)
            object.addAttachment(attachment);
    }
}

// --- Project items

ValueDictionary ZKLegacyArchive::itemArchiveDictionary(ZKProjectItem& item) const
{
    ValueDictionary dict = objectArchiveDictionary(item);
    if (ioDelegate_) {
        if (!ioDelegate_->itemIsExpanded(item))
            dict["isExpanded"] = Value(false);
        if (ioDelegate_->itemNoteIsExpanded(item))
            dict["noteExpanded"] = Value(true);
    }
    Value style = item.styleDict();
    if (style.isDictionary() && !style.dictionaryValue().empty())
        dict["style"] = style;
    return dict;
}

void ZKLegacyArchive::loadItemAttributes(ZKProjectItem& item, const ValueDictionary& archive) const
{
    loadObjectAttributes(item, archive);
    if (ioDelegate_) {
        ioDelegate_->setItem(item, boolIn(archive, "isExpanded", true));
        ioDelegate_->setItemNoteIsExpanded(item, boolIn(archive, "noteExpanded", false));
    }
}

void ZKLegacyArchive::loadItemRelationships(ZKProjectItem& item, const ValueDictionary& archive) const
{
    loadObjectRelationships(item, archive);
    if (const Value* style = entryIn(archive, "style"); style && style->isDictionary())
        item.setStyleDict(*style);
}

} // namespace zk
