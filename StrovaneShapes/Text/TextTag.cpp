#include "StrovaneShapes/Text/TextTag.h"

#include "Platform/Foundation/Unicode.h"
#include "StrovaneShapes/Styles/StyleValues.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <mutex>

namespace zk {

namespace {

struct TextTagRegistry {
    std::mutex mutex;
    std::map<std::string, Ref<TextTag>> byName;
    std::vector<Ref<TextTag>> list;
};

TextTagRegistry& textTagRegistry()
{
    static TextTagRegistry r;
    return r;
}

std::string lowercased(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string describe(const Value& v)
{
    switch (v.type()) {
    case Value::Type::String: return v.stringValue();
    case Value::Type::Integer: return std::to_string(v.integerValue());
    case Value::Type::Real: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", v.doubleValue());
        return buffer;
    }
    case Value::Type::Bool: return v.boolValue() ? "1" : "0";
    default: return "";
    }
}

std::optional<std::string> userDataDescription(const ValueDictionary& data, const std::string& key)
{
    auto it = data.find(key);
    return it == data.end() ? std::string() : describe(it->second);
}

std::string joinedList(const ValueDictionary& data, const char* key)
{
    auto it = data.find(key);
    if (it == data.end() || !it->second.isArray())
        return "";
    std::string joined;
    for (const Value& entry : it->second.arrayValue()) {
        if (!joined.empty())
            joined += "\n";
        joined += describe(entry);
    }
    return joined;
}

std::string unitText(const TextTagCanvas& canvas, double points)
{
    if (canvas.unitString)
        return canvas.unitString(points);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g pt", points);
    return buffer;
}

std::optional<std::string> dateReplacement(const std::optional<std::string>& argument, const TextTagDocument* document,
                                           std::optional<SystemDate> date)
{
    if (!document)
        return std::nullopt;
    if (!date)
        return strovaneLocalized("Unknown");
    return formatTextTagDate(*date, argument && !argument->empty() ? *argument : std::string("%x"));
}

const std::vector<Ref<TextTagCanvas>>& canvasList(const TextTagCanvas& canvas, const TextTagDocument& document)
{
    return canvas.isMasterModel ? document.masterModels : document.models;
}

std::optional<std::string> pageNumber(const TextTagGraphic& graphic, const TextTagCanvas& canvas, const TextTagDocument* document)
{
    if (!document)
        return std::nullopt;
    int64_t pages = 0;
    for (const Ref<TextTagCanvas>& c : canvasList(canvas, *document)) {
        if (c.get() == &canvas)
            break;
        pages += c->printingPages();
    }
    if (canvas.printCanvasOnOnePage)
        return std::to_string(pages + 1);
    double cx = graphic.geometricBounds.midX(), cy = graphic.geometricBounds.midY();
    double column = std::max(std::floor((cx - canvas.pageOrigin.x) / canvas.pageSize.width), 0.0);
    double row = std::max(std::floor((cy - canvas.pageOrigin.y) / canvas.pageSize.height), 0.0);
    if (!std::isfinite(column) || !std::isfinite(row) || column > 1e15 || row > 1e15)
        return std::nullopt;
    return std::to_string(pages + int64_t(column) + 1 + int64_t(row) * canvas.horizontalPages);
}

std::optional<std::string> totalPages(const TextTagCanvas& canvas, const TextTagDocument* document)
{
    if (!document)
        return std::nullopt;
    int64_t total = 0;
    for (const Ref<TextTagCanvas>& c : canvasList(canvas, *document))
        total += c->horizontalPages * c->verticalPages;
    return std::to_string(total);
}

} // namespace

std::string formatTextTagDate(SystemDate date, const std::string& format)
{
    std::time_t t = std::time_t(std::floor(date.unixTime()));
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[512];
    size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
    return std::string(buffer, n);
}

TextTag::TextTag(std::string tagString, std::string name, double order, uint64_t type, Replacement replacement,
                 std::function<bool(const TextTagGraphic&)> applies)
    : tagString_(std::move(tagString)), name_(std::move(name)), tagOrder_(order), tagType_(type),
      replacement_(std::move(replacement)), applies_(std::move(applies))
{
}

std::string TextTag::name() const
{
    return strovaneLocalized(name_);
}

std::optional<std::string> TextTag::replacement(const std::optional<std::string>& argument, const TextTagGraphic& graphic,
                                                const TextTagCanvas& canvas, const TextTagDocument* document) const
{
    return replacement_ ? replacement_(argument, graphic, canvas, document) : std::optional<std::string>("NOT_IMPLEMENTED");
}

void TextTag::registerTextTag(const Ref<TextTag>& tag)
{
    TextTagRegistry& r = textTagRegistry();
    std::lock_guard lock(r.mutex);
    r.list.push_back(tag);
    r.byName[lowercased(tag->tagString())] = tag;
}

void TextTag::registerAllTags()
{
    using A = const std::optional<std::string>&;
    using G = const TextTagGraphic&;
    using C = const TextTagCanvas&;
    using D = const TextTagDocument*;
    auto reg = [](const char* tag, const char* name, double order, uint64_t type, Replacement replacement,
                  std::function<bool(const TextTagGraphic&)> applies = {}) {
        registerTextTag(make<TextTag>(tag, name, order, type, std::move(replacement), std::move(applies)));
    };
    reg("Layer", "Layer Name", double(1.1f), 2, [](A, G g, C c, D) { return std::optional(c.isMasterModel ? c.sheetTitle : g.layerName); });
    reg("CanvasNumber", "Canvas Number", double(9.4f), 128, [](A, G, C c, D d) -> std::optional<std::string> {
        if (!d)
            return std::nullopt;
        auto it = std::find_if(d->models.begin(), d->models.end(), [&](const Ref<TextTagCanvas>& m) { return m.get() == &c; });
        if (it == d->models.end())
            return std::nullopt;
        return std::to_string(it - d->models.begin() + 1);
    });
    reg("TotalCanvases", "Total Canvases", 9.5, 128, [](A, G, C, D d) -> std::optional<std::string> {
        if (!d)
            return std::nullopt;
        return std::to_string(d->models.size());
    });
    reg("Canvas", "Canvas Name", 1, 1, [](A, G, C c, D) { return std::optional(c.sheetTitle); });
    reg("Document", "Document Name", 2, 64, [](A, G, C, D d) -> std::optional<std::string> {
        if (!d)
            return std::nullopt;
        return d->displayName;
    });
    reg("Date", "Current Date", 3, 16, [](A a, G, C, D d) { return dateReplacement(a, d, SystemDate::now()); });
    reg("CreationDate", "Document Creation Date", 4, 64,
        [](A a, G, C, D d) { return dateReplacement(a, d, d ? d->creationDate : std::nullopt); });
    reg("ModificationDate", "Document Modification Date", 5, 64,
        [](A a, G, C, D d) { return dateReplacement(a, d, d ? d->lastModificationDate : std::nullopt); });
    reg("Creator", "Creator", 6, 64, [](A, G, C, D d) { return d ? d->creator : std::nullopt; });
    reg("Modifier", "Modifier", 7, 64, [](A, G, C, D d) { return d ? d->lastModifier : std::nullopt; });
    reg("#", "Page Number", 8, 256, [](A, G g, C c, D d) { return pageNumber(g, c, d); });
    reg("TotalPages", "Total Pages", 9, 256, [](A, G, C c, D d) { return totalPages(c, d); });
    reg("X", "X Position", 1001, 8, [](A, G g, C c, D) { return std::optional(unitText(c, g.geometricBounds.origin.x - c.rulerOrigin.x)); });
    reg("Y", "Y Position", 1002, 8, [](A, G g, C c, D) { return std::optional(unitText(c, g.geometricBounds.origin.y - c.rulerOrigin.y)); });
    reg("Width", "Width", 1003, 8, [](A, G g, C c, D) { return std::optional(unitText(c, g.geometricBounds.size.width)); });
    reg("Height", "Height", 1004, 8, [](A, G g, C c, D) { return std::optional(unitText(c, g.geometricBounds.size.height)); });
    reg(
        "Length", "Line Length", 1005, 8,
        [](A, G g, C c, D) -> std::optional<std::string> {
            if (!g.labelledLineLength)
                return std::nullopt;
            return unitText(c, *g.labelledLineLength);
        },
        [](const TextTagGraphic& g) { return g.labelledLineLength.has_value(); });
    reg("UserData", "User Data", 0, 4, [](A a, G g, C, D) { return a ? userDataDescription(g.userData, *a) : std::optional(std::string()); });
    static const std::pair<const char*, const char*> lists[] = {{"Authors", "kMDItemAuthors"},
                                                                {"Organizations", "kMDItemOrganizations"},
                                                                {"Languages", "kMDItemLanguages"},
                                                                {"Keywords", "kMDItemKeywords"},
                                                                {"Projects", "kMDItemProjects"}};
    for (const auto& [tag, key] : lists) {
        const char* k = key;
        reg(tag, tag, 0, 64, [k](A, G, C, D d) -> std::optional<std::string> {
            if (!d)
                return std::string();
            return joinedList(d->userData, k);
        });
    }
    static const std::pair<const char*, const char*> values[] = {{"Version", "kMDItemVersion"},
                                                                 {"Copyright", "kMDItemCopyright"},
                                                                 {"Subject", "kMDItemSubject"},
                                                                 {"Description", "kMDItemDescription"},
                                                                 {"Comments", "kMDItemComments"}};
    for (const auto& [tag, key] : values) {
        const char* k = key;
        reg(tag, tag, 0, 64, [k](A, G, C, D d) -> std::optional<std::string> {
            if (!d)
                return std::string();
            return userDataDescription(d->userData, k);
        });
    }
    reg(
        "GraphicName", "GraphicName", 1006, 4, [](A, G g, C, D) { return std::optional(g.name ? *g.name : g.shortDescription); },
        [](const TextTagGraphic&) { return true; });
}

std::vector<Ref<TextTag>> TextTag::allTextTags()
{
    TextTagRegistry& r = textTagRegistry();
    std::lock_guard lock(r.mutex);
    std::sort(r.list.begin(), r.list.end(), [](const Ref<TextTag>& a, const Ref<TextTag>& b) { return a->tagOrder() < b->tagOrder(); });
    return r.list;
}

bool TextTag::hasPossibleTags(const AttributedString& text)
{
    const std::u16string& s = text.string();
    size_t open = s.find(u"<%");
    return open != std::u16string::npos && s.find(u"%>", open + 2) != std::u16string::npos;
}

unsigned TextTag::replaceTagsInText(AttributedString& text, const TextTagGraphic& graphic, const TextTagCanvas& canvas,
                                    const TextTagDocument* document)
{
    {
        TextTagRegistry& r = textTagRegistry();
        std::unique_lock lock(r.mutex);
        if (r.list.empty()) {
            lock.unlock();
            registerAllTags();
        }
    }
    unsigned replaced = 0;
    size_t b = 0;
    while (b < text.length()) {
        const std::u16string& s = text.string();
        size_t open = s.find(u"<%", b);
        if (open == std::u16string::npos)
            break;
        size_t close = s.find(u"%>", open + 2);
        if (close == std::u16string::npos)
            break;
        b = close + 2;
        std::u16string inner = s.substr(open + 2, close - open - 2);
        size_t space = inner.find(u' ');
        std::string name = utf8FromUTF16(inner.substr(0, space));
        std::optional<std::string> argument;
        if (space != std::u16string::npos)
            argument = utf8FromUTF16(inner.substr(space + 1));
        Ref<TextTag> tag;
        {
            TextTagRegistry& r = textTagRegistry();
            std::lock_guard lock(r.mutex);
            auto it = r.byName.find(lowercased(name));
            if (it != r.byName.end())
                tag = it->second;
        }
        if (!tag)
            continue;
        std::optional<std::string> value = tag->replacement(argument, graphic, canvas, document);
        if (!value)
            continue;
        text.replaceCharacters({open, close + 2 - open}, *value);
        b = open + utf16FromUTF8(*value).size();
        ++replaced;
    }
    return replaced ? 1 : 0;
}

} // namespace zk
