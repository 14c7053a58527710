// Reading plug-in files: the single-file form with its manifest comment and
// the package form with "manifest.json", item scripts and string tables.

#include "Ravlet/JSONText.h"
#include "Ravlet/PlugIn.h"
#include "Ravlet/ScriptingSwitch.h"

#include "Platform/Foundation/Unicode.h"

#include <algorithm>
#include <fstream>
#include <regex>

#include <zlib.h>

namespace zk::Ravlet {

namespace fs = std::filesystem;

const char* const PlugInSingleFileExtension = "zkjs";
const char* const PlugInPackageExtension = "zkplugin";
const char* const PlugInCompressedSingleFileExtension = "zkjsz";
const char* const PlugInArchiveExtension = "zip";

namespace {

bool fail(Error* error, long code, const std::string& message)
{
    return zk::fail(error, PlugInLoaderErrorDomain, code, message);
}

const std::string& stringOr(const ValueDictionary& manifest, const char* key, const std::string& fallback)
{
    auto found = manifest.find(key);
    return found != manifest.end() && found->second.isString() ? found->second.stringValue() : fallback;
}

std::optional<std::string> optionalString(const ValueDictionary& manifest, const char* key)
{
    auto found = manifest.find(key);
    if (found != manifest.end() && found->second.isString())
        return found->second.stringValue();
    return std::nullopt;
}

std::optional<std::vector<std::string>> stringArray(const zk::Value* value)
{
    if (!value || !value->isArray())
        return std::nullopt;
    std::vector<std::string> out;
    for (const zk::Value& element : value->arrayValue()) {
        if (!element.isString())
            return std::nullopt;
        out.push_back(element.stringValue());
    }
    return out;
}

const zk::Value* member(const ValueDictionary& dictionary, const char* key)
{
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

std::string deprecatedKeyWarning(const char* kind, const char* key)
{
    return std::string("Deprecated ") + kind + " key \"" + key +
           "\" used; the recommended keys are now \"label\", \"shortLabel\", \"mediumLabel\", and \"longLabel\".";
}

// The five labels of an action from a lookup (manifest keys or a string
// table), with the deprecated keys' fallbacks.
template <class Lookup>
void fillActionLabels(PlugIn::Action& action, const Lookup& lookup, const char* kind, const PlugIn::Warn& warn)
{
    action.label = lookup("label").value_or(action.identifier);
    if (auto shortLabel = lookup("shortLabel")) {
        action.shortLabel = *shortLabel;
    } else if (auto toolbarLabel = lookup("toolbarLabel")) {
        warn(deprecatedKeyWarning(kind, "toolbarLabel"));
        action.shortLabel = *toolbarLabel;
    } else {
        action.shortLabel = action.label;
    }
    action.mediumLabel = lookup("mediumLabel").value_or(action.shortLabel);
    if (auto longLabel = lookup("longLabel")) {
        action.longLabel = *longLabel;
    } else if (auto tooltipLabel = lookup("tooltipLabel")) {
        warn(deprecatedKeyWarning(kind, "tooltipLabel"));
        action.longLabel = *tooltipLabel;
    } else {
        action.longLabel = action.mediumLabel;
    }
    action.paletteLabel = lookup("paletteLabel").value_or(action.label);
}

std::optional<std::string> readFile(const fs::path& path, size_t limit, Error* error)
{
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        fail(error, PlugInInvalidSource, "Cannot read " + fileURLString(path) + ".");
        return std::nullopt;
    }
    if (size > limit) {
        fail(error, PlugInInvalidSource,
             "The plug-in file " + fileURLString(path) + " is larger than " + std::to_string(limit) + " bytes.");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size_t(size), '\0');
    if (!in.read(bytes.data(), std::streamsize(size))) {
        fail(error, PlugInInvalidSource, "Cannot read " + fileURLString(path) + ".");
        return std::nullopt;
    }
    return bytes;
}

// The bytes of a gzip-compressed single-file plug-in, expanded up to the
// size cap. None when the bytes are not gzip data or do not inflate (they
// are then taken as they are); `tooLarge` is set when they expand past the
// cap, which refuses the file rather than reading a compression bomb.
std::optional<std::string> gunzipped(const std::string& bytes, bool* tooLarge)
{
    if (bytes.size() < 18 || uint8_t(bytes[0]) != 0x1f || uint8_t(bytes[1]) != 0x8b)
        return std::nullopt;
    z_stream stream{};
    if (inflateInit2(&stream, 16 + 15) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    std::string out;
    char buffer[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        out.append(buffer, sizeof buffer - stream.avail_out);
        if (out.size() > plugInMaximumResourceSize) {
            *tooLarge = true;
            break;
        }
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break; // truncated
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || *tooLarge)
        return std::nullopt;
    return out;
}

Ref<PlugIn> loadSingleFile(const fs::path& path, const PlugIn::Warn& warn, Error* error)
{
    const std::string url = fileURLString(path);
    std::optional<std::string> text = readFile(path, plugInMaximumResourceSize, error);
    if (!text)
        return nullptr;
    bool tooLarge = false;
    if (std::optional<std::string> expanded = gunzipped(*text, &tooLarge))
        text = std::move(expanded);
    if (tooLarge)
        return fail(error, PlugInInvalidSource,
                    "The plug-in file " + url + " expands to more than " + std::to_string(plugInMaximumResourceSize) +
                        " bytes."),
               nullptr;
    if (!isValidUTF8(*text))
        return fail(error, PlugInInvalidSource, "Cannot parse the contents of " + url + " as UTF-8."), nullptr;
    size_t open = text->find("/*{");
    size_t close = text->find("}*/");
    if (open == std::string::npos || close == std::string::npos || close <= open + 3)
        return fail(error, PlugInInvalidSource,
                    "Cannot find manifest comment delimited by /*{ ... }*/ in " + url),
               nullptr;
    std::string script = *text;
    script.erase(open, close + 3 - open);
    if (script.find("/*{") != std::string::npos || script.find("}*/") != std::string::npos)
        return fail(error, PlugInInvalidSource, "Extra manifest comment delimiter found in " + url), nullptr;
    std::string manifestText = text->substr(open + 2, close + 1 - (open + 2));
    if (manifestText.size() > plugInMaximumManifestSize)
        return fail(error, PlugInInvalidSource, "The JSON manifest of " + url + " is too large."), nullptr;
    std::string reason;
    std::optional<zk::Value> parsed = parseJSON(manifestText, &reason);
    if (!parsed)
        return fail(error, PlugInInvalidSource, "Error parsing JSON manifest for " + url + ": " + reason), nullptr;
    if (!parsed->isDictionary())
        return fail(error, PlugInInvalidSource, "JSON manifest in " + url + " should contain a dictionary."), nullptr;
    const ValueDictionary& manifest = parsed->dictionaryValue();

    if (const zk::Value* targets = member(manifest, "targets")) {
        std::optional<std::vector<std::string>> list = stringArray(targets);
        if (!list)
            return fail(error, PlugInInvalidSource,
                        "JSON manifest has `targets` key that is not an array of strings"),
                   nullptr;
        std::optional<std::string> target = scriptingTargetName();
        if (!target || std::find(list->begin(), list->end(), *target) == list->end()) {
            std::string joined;
            for (const std::string& name : *list)
                joined += (joined.empty() ? "" : ", ") + name;
            return fail(error, PlugInWrongTarget,
                        "This plug-in specifies allowed targets of \"" + joined + "\", which doesn't contain \"" +
                            target.value_or("") + "\"."),
                   nullptr;
        }
    }
    const std::string type = stringOr(manifest, "type", "");
    if (type != "action" && type != "handler" && type != "library")
        return fail(error, PlugInInvalidSource, "Unknown plug-in type in JSON manifest for " + url), nullptr;
    const std::string baseName = path.stem().string();
    const std::string identifier = stringOr(manifest, "identifier", baseName);
    Ref<VFVersionNumber> version = VFVersionNumber::withVersionString(stringOr(manifest, "version", "1"));
    if (!version)
        return fail(error, PlugInInvalidSource, "Error parsing version from JSON manifest for " + url), nullptr;

    PlugIn::Source source{script, url};
    std::vector<PlugIn::Library> libraries;
    std::vector<PlugIn::Action> actions;
    std::vector<PlugIn::Handler> handlers;
    if (type == "action") {
        PlugIn::Action action;
        action.identifier = baseName;
        action.source = source;
        fillActionLabels(action, [&](const char* key) { return optionalString(manifest, key); }, "manifest", warn);
        actions.push_back(std::move(action));
    } else if (type == "handler") {
        PlugIn::Handler handler;
        handler.identifier = baseName;
        handler.source = source;
        handler.classes = stringArray(member(manifest, "classes"));
        handler.events = stringArray(member(manifest, "events"));
        handler.label = stringOr(manifest, "label", baseName);
        handlers.push_back(std::move(handler));
    } else {
        libraries.push_back({baseName, source});
    }
    return make<PlugIn>(identifier, path, version, baseName, stringOr(manifest, "author", ""),
                        stringOr(manifest, "description", ""), std::move(libraries), std::move(actions),
                        std::move(handlers), nullptr);
}

// The typed walk over a package manifest: every message names the key path
// of the value it is about.
class ManifestReader {
public:
    ManifestReader(const PlugInResources& resources, Error* error) : resources_(resources), error_(error)
    {
    }

    std::optional<std::string> requiredString(const ValueDictionary& dictionary, const char* key,
                                              const std::string& path)
    {
        std::optional<std::string> value = optionalManifestString(dictionary, key, path);
        if (value || failed_)
            return failed_ ? std::nullopt : value;
        bad("Missing value at path \"" + path + "\".");
        return std::nullopt;
    }
    // A non-empty string, none for an absent or empty one; a value of
    // another type fails.
    std::optional<std::string> optionalManifestString(const ValueDictionary& dictionary, const char* key,
                                                      const std::string& path)
    {
        const zk::Value* value = member(dictionary, key);
        if (!value || (value->isString() && value->stringValue().empty()))
            return std::nullopt;
        if (!value->isString()) {
            bad("Value at the path \"" + path + "\" is not a String.");
            return std::nullopt;
        }
        return value->stringValue();
    }
    // The element dictionaries of an array key; none for an absent key.
    std::optional<std::vector<const ValueDictionary*>> dictionaries(const ValueDictionary& manifest, const char* key)
    {
        std::vector<const ValueDictionary*> out;
        const zk::Value* value = member(manifest, key);
        if (!value)
            return out;
        bool ok = value->isArray();
        if (ok)
            for (const zk::Value& element : value->arrayValue()) {
                ok = ok && element.isDictionary();
                if (ok)
                    out.push_back(&element.dictionaryValue());
            }
        if (!ok) {
            bad("Value at the path \"" + std::string(key) + "\" is not an array of NSDictionary.");
            return std::nullopt;
        }
        return out;
    }
    std::optional<std::vector<std::string>> strings(const ValueDictionary& dictionary, const char* key,
                                                    const std::string& path)
    {
        std::vector<std::string> out;
        const zk::Value* value = member(dictionary, key);
        if (!value)
            return out;
        std::optional<std::vector<std::string>> list = stringArray(value);
        if (!list) {
            bad("Value at the path \"" + path + "\" is not an array of String.");
            return std::nullopt;
        }
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i].empty()) {
                bad("Missing value at path \"" + path + "[" + std::to_string(i) + "]\".");
                return std::nullopt;
            }
        return list;
    }

    std::optional<PlugIn::Source> itemScript(const ValueDictionary& element, const std::string& path)
    {
        std::optional<std::string> identifier = requiredString(element, "identifier", path + ".identifier");
        if (!identifier)
            return std::nullopt;
        static const std::regex rule("^[a-zA-Z][a-zA-Z0-9_]*$");
        if (!std::regex_match(*identifier, rule)) {
            fail(error_, PlugInInvalidAction, "Invalid identifier \"" + *identifier + "\".");
            failed_ = true;
            return std::nullopt;
        }
        std::optional<std::string> found = resources_.pathForResource(*identifier + ".js");
        if (!found) {
            fail(error_, PlugInInvalidAction, "Unable to find the script \"" + *identifier + ".js\".");
            failed_ = true;
            return std::nullopt;
        }
        std::optional<std::string> text = resources_.data(*found, plugInMaximumResourceSize, error_);
        if (!text) {
            failed_ = true;
            return std::nullopt;
        }
        if (!isValidUTF8(*text)) {
            fail(error_, PlugInInvalidAction, "Unable to load the script from \"" + *found + "\".");
            failed_ = true;
            return std::nullopt;
        }
        return PlugIn::Source{std::move(*text), fileURLString(resources_.root() / *found)};
    }

    bool failed() const { return failed_; }

private:
    void bad(const std::string& message)
    {
        if (!failed_)
            fail(error_, PlugInInvalidManifest, message);
        failed_ = true;
    }

    const PlugInResources& resources_;
    Error* error_;
    bool failed_ = false;
};

Ref<PlugIn> loadPackage(const fs::path& path, std::shared_ptr<PlugInResources> resources, const PlugIn::Warn& warn,
                        Error* error)
{
    std::optional<std::string> manifestText = resources->data("manifest.json", plugInMaximumManifestSize, error);
    if (!manifestText)
        return nullptr;
    std::string reason;
    std::optional<zk::Value> parsed = parseJSON(*manifestText, &reason);
    if (!parsed)
        return fail(error, PlugInInvalidManifest, "The manifest of " + fileURLString(path) + " is not JSON: " + reason),
               nullptr;
    if (!parsed->isDictionary())
        return fail(error, PlugInInvalidManifest, "Value at the path \"\" is not a NSDictionary."), nullptr;
    if (parsed->dictionaryValue().empty())
        return fail(error, PlugInInvalidManifest, "Missing value at path \"\"."), nullptr;
    const ValueDictionary& manifest = parsed->dictionaryValue();

    ManifestReader reader(*resources, error);
    auto libraryElements = reader.dictionaries(manifest, "libraries");
    auto actionElements = libraryElements ? reader.dictionaries(manifest, "actions") : std::nullopt;
    auto handlerElements = actionElements ? reader.dictionaries(manifest, "handlers") : std::nullopt;
    if (!handlerElements)
        return nullptr;
    std::optional<std::string> identifier = reader.requiredString(manifest, "identifier", "identifier");
    if (!identifier)
        return nullptr;
    std::optional<std::string> versionText = reader.optionalManifestString(manifest, "version", "version");
    if (reader.failed())
        return nullptr;
    Ref<VFVersionNumber> version = VFVersionNumber::withVersionString(versionText.value_or("0.0.1"));
    if (!version)
        return fail(error, PlugInInvalidManifest,
                    "Could not parse value at path \"version\": The string \"" + *versionText +
                        "\" is not a valid version number."),
               nullptr;
    std::optional<std::string> author = reader.optionalManifestString(manifest, "author", "author");
    std::optional<std::string> description = reader.optionalManifestString(manifest, "description", "description");
    if (reader.failed())
        return nullptr;

    auto elementPath = [](const char* key, size_t index) { return std::string(key) + "[" + std::to_string(index) + "]"; };
    auto emptyElement = [&](const ValueDictionary* element, const std::string& elementPath) {
        if (!element->empty())
            return false;
        fail(error, PlugInInvalidManifest, "Missing value at path \"" + elementPath + "\".");
        return true;
    };
    std::vector<PlugIn::Library> libraries;
    for (size_t i = 0; i < libraryElements->size(); ++i) {
        const ValueDictionary* element = (*libraryElements)[i];
        if (emptyElement(element, elementPath("libraries", i)))
            return nullptr;
        std::optional<PlugIn::Source> source = reader.itemScript(*element, elementPath("libraries", i));
        if (!source)
            return nullptr;
        libraries.push_back({member(*element, "identifier")->stringValue(), std::move(*source)});
    }
    std::vector<PlugIn::Action> actions;
    for (size_t i = 0; i < actionElements->size(); ++i) {
        const ValueDictionary* element = (*actionElements)[i];
        const std::string at = elementPath("actions", i);
        if (emptyElement(element, at))
            return nullptr;
        std::optional<PlugIn::Source> source = reader.itemScript(*element, at);
        if (!source)
            return nullptr;
        PlugIn::Action action;
        action.identifier = member(*element, "identifier")->stringValue();
        action.source = std::move(*source);
        fillActionLabels(action, [&](const char* key) { return resources->localizedString(key, action.identifier); },
                         "string table", warn);
        std::optional<std::string> imageName = reader.optionalManifestString(*element, "image", at + ".image");
        if (reader.failed())
            return nullptr;
        // An image that is missing, or that would lie outside the package,
        // falls back on the default image.
        if (imageName)
            action.imagePath = resources->pathForResource(*imageName);
        actions.push_back(std::move(action));
    }
    std::vector<PlugIn::Handler> handlers;
    for (size_t i = 0; i < handlerElements->size(); ++i) {
        const ValueDictionary* element = (*handlerElements)[i];
        const std::string at = elementPath("handlers", i);
        if (emptyElement(element, at))
            return nullptr;
        auto classes = reader.strings(*element, "classes", at + ".classes");
        auto events = classes ? reader.strings(*element, "events", at + ".events") : std::nullopt;
        if (!events)
            return nullptr;
        std::optional<PlugIn::Source> source = reader.itemScript(*element, at);
        if (!source)
            return nullptr;
        PlugIn::Handler handler;
        handler.identifier = member(*element, "identifier")->stringValue();
        handler.source = std::move(*source);
        handler.classes = std::move(classes);
        handler.events = std::move(events);
        handler.label = resources->localizedString("label", handler.identifier).value_or(handler.identifier);
        handlers.push_back(std::move(handler));
    }
    std::string displayName = resources->localizedString(*identifier, "manifest").value_or(*identifier);
    return make<PlugIn>(*identifier, path, version, displayName, author.value_or("Unknown"),
                        description.value_or("None"), std::move(libraries), std::move(actions), std::move(handlers),
                        std::move(resources));
}

} // namespace

std::string fileURLString(const fs::path& path)
{
    std::string out = "file://";
    for (unsigned char c : fs::absolute(path).lexically_normal().string()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out.push_back(char(c));
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

bool PlugIn::isPlugInPath(const fs::path& path)
{
    std::string extension = path.extension().string();
    for (const char* known : {PlugInSingleFileExtension, PlugInCompressedSingleFileExtension, PlugInPackageExtension,
                              PlugInArchiveExtension})
        if (extension == std::string(".") + known)
            return true;
    return false;
}

Ref<PlugIn> PlugIn::load(const fs::path& path, const Warn& warn, Error* error)
{
    const Warn ignore = [](const std::string&) {};
    const Warn& sink = warn ? warn : ignore;
    std::error_code ec;
    std::string extension = path.extension().string();
    if (extension == std::string(".") + PlugInSingleFileExtension && fs::is_regular_file(path, ec))
        return loadSingleFile(path, sink, error);
    if (extension == std::string(".") + PlugInCompressedSingleFileExtension && fs::is_regular_file(path, ec))
        return loadSingleFile(path, sink, error);
    if (extension == std::string(".") + PlugInPackageExtension && fs::is_directory(path, ec))
        return loadPackage(path, std::make_shared<PlugInResources>(path), sink, error);
    if (extension == std::string(".") + PlugInArchiveExtension && fs::is_regular_file(path, ec)) {
        std::shared_ptr<PlugInResources> resources = PlugInResources::withArchive(path, error);
        return resources ? loadPackage(path, std::move(resources), sink, error) : nullptr;
    }
    fail(error, PlugInUnknownFileType,
         "The file " + fileURLString(path) + " cannot be loaded as a plug-in.");
    return nullptr;
}

SystemDate PlugIn::contentDate(const fs::path& path)
{
    std::error_code ec;
    auto toDate = [](fs::file_time_type time) {
        auto system = std::chrono::file_clock::to_sys(time);
        return SystemDate::fromUnixTime(std::chrono::duration<double>(system.time_since_epoch()).count());
    };
    if (!fs::exists(path, ec))
        return SystemDate::now();
    if (!fs::is_directory(path, ec)) {
        fs::file_time_type time = fs::last_write_time(path, ec);
        return ec ? SystemDate::now() : toDate(time);
    }
    std::optional<fs::file_time_type> latest;
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code timeError;
        fs::file_time_type time = fs::last_write_time(it->path(), timeError);
        if (!timeError && (!latest || time > *latest))
            latest = time;
    }
    return latest ? toDate(*latest) : SystemDate::now();
}

PlugIn::PlugIn(std::string identifier, fs::path path, Ref<VFVersionNumber> version, std::string displayName,
               std::string author, std::string description, std::vector<Library> libraries,
               std::vector<Action> actions, std::vector<Handler> handlers,
               std::shared_ptr<const PlugInResources> resources)
    : identifier_(std::move(identifier)), path_(std::move(path)), version_(std::move(version)),
      displayName_(std::move(displayName)), author_(std::move(author)), description_(std::move(description)),
      libraries_(std::move(libraries)), actions_(std::move(actions)), handlers_(std::move(handlers)),
      resources_(std::move(resources))
{
}

std::string PlugIn::url() const { return fileURLString(path_); }

const PlugIn::Action* PlugIn::action(std::string_view identifier) const
{
    for (const Action& action : actions_)
        if (action.identifier == identifier)
            return &action;
    return nullptr;
}

const PlugIn::Handler* PlugIn::handler(std::string_view identifier) const
{
    for (const Handler& handler : handlers_)
        if (handler.identifier == identifier)
            return &handler;
    return nullptr;
}

Ref<PlugIn> PlugIn::firstMatching(std::string_view identifier, const std::vector<Ref<PlugIn>>& plugIns)
{
    for (const Ref<PlugIn>& plugIn : plugIns)
        if (plugIn->identifier() == identifier)
            return plugIn;
    return nullptr;
}

} // namespace zk::Ravlet
