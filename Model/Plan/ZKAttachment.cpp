#include "Model/Plan/ZKAttachment.h"

#include "Model/Host/FileReference.h"
#include "Model/Host/ZKModelDocument.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/StringUtilities.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace zk {

const char* const ZKLastAttachmentDirectory = "ZKLastAttachmentDirectory";

namespace {

std::shared_ptr<IconProvider>& iconProviderSlot()
{
    static std::shared_ptr<IconProvider> provider;
    return provider;
}

std::shared_ptr<FileOpener>& fileOpenerSlot()
{
    static std::shared_ptr<FileOpener> opener;
    return opener;
}

bool isBase64AlphabetCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

// Characters a path keeps unescaped in a URL. ":" is escaped so that a
// relative path is never read as a scheme.
bool isUnescapedPathCharacter(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("-._~/!$&'()*+,;=@").find(char(c)) != std::string_view::npos;
}

std::string percentEncodedPath(std::string_view path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : path) {
        if (isUnescapedPathCharacter(c)) {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        decoded += char(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// The URL text of a path: "file://" and the escaped path for an absolute
// path, the escaped path alone for a relative one.
std::string urlStringForPath(std::string_view path)
{
    if (!path.empty() && path.front() == '/')
        return "file://" + percentEncodedPath(path);
    return percentEncodedPath(path);
}

// The path of a URL text: a file URL (empty host or "localhost") or a
// relative reference; nullopt for other schemes and malformed escapes.
std::optional<std::string> pathFromURLString(std::string_view uri)
{
    uri = uri.substr(0, uri.find_first_of("?#"));
    size_t colon = uri.find(':');
    size_t slash = uri.find('/');
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
        std::string scheme(uri.substr(0, colon));
        for (char& c : scheme)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (scheme != "file")
            return std::nullopt;
        uri.remove_prefix(colon + 1);
        if (uri.substr(0, 2) == "//") {
            uri.remove_prefix(2);
            size_t end = uri.find('/');
            std::string_view host = uri.substr(0, end);
            if (!host.empty() && host != "localhost")
                return std::nullopt;
            uri = end == std::string_view::npos ? std::string_view() : uri.substr(end);
        }
    }
    auto path = percentDecoded(uri);
    if (!path || path->empty())
        return std::nullopt;
    return path;
}

std::string extensionOf(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

std::string lastComponentOf(const std::string& path)
{
    std::string standardized = stringByStandardizingPath(path);
    size_t slash = standardized.rfind('/');
    return slash == std::string::npos ? standardized : standardized.substr(slash + 1);
}

} // namespace

void ZKAttachment::registerDefaults()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const char* home = std::getenv("HOME");
        std::string documents = (home && *home ? std::string(home) : std::string()) + "/Documents";
        UserDefaults::standardUserDefaults().registerDefaults({{ZKLastAttachmentDirectory, Value(documents)}});
    });
}

void ZKAttachment::setIconProvider(std::shared_ptr<IconProvider> provider)
{
    iconProviderSlot() = std::move(provider);
}

void ZKAttachment::setFileOpener(std::shared_ptr<FileOpener> opener)
{
    fileOpenerSlot() = std::move(opener);
}

ZKAttachment::ZKAttachment()
{
    registerDefaults();
}

ZKAttachment::ZKAttachment(const std::filesystem::path& url) : ZKAttachment()
{
    setURL(url);
}

ZKAttachment::ZKAttachment(const ValueDictionary& archive) : ZKAttachment()
{
    if (auto it = archive.find("externalPath"); it != archive.end() && it->second.isString())
        externalPath_ = it->second.stringValue();
    auto it = archive.find("bookmarkData");
    if (it == archive.end() || !it->second.isString() || it->second.stringValue().empty())
        return;
    std::string filtered;
    for (char c : it->second.stringValue()) {
        if (isBase64AlphabetCharacter(c))
            filtered += c;
    }
    if (auto data = base64DecodedDataIgnoringWhitespace(filtered))
        bookmarkData_ = std::move(*data);
    else
        logWarning("attachment archive: bookmarkData is not Base64; the attachment has no file reference");
}

ZKAttachment::~ZKAttachment() = default;

void ZKAttachment::setAttachee(VFObject* attachee)
{
    nonretainedAttachee_ = attachee;
}

ZKAttachee* ZKAttachment::attacheeInterface(Ref<VFObject>* keepAlive) const
{
    *keepAlive = nonretainedAttachee_.lock();
    return dynamic_cast<ZKAttachee*>(keepAlive->get());
}

ZKModelDocument* ZKAttachment::document(Ref<VFObject>* keepAlive) const
{
    ZKAttachee* attachee = attacheeInterface(keepAlive);
    return attachee ? attachee->attachmentDocument() : nullptr;
}

std::vector<std::filesystem::path> ZKAttachment::candidatePaths() const
{
    if (!externalPath_ || externalPath_->empty() || externalPath_->front() == '/')
        return {};
    Ref<VFObject> keepAlive;
    ZKModelDocument* owner = document(&keepAlive);
    auto fileURL = owner ? owner->fileURL() : std::nullopt;
    if (!fileURL)
        return {};
    std::filesystem::path folder = fileURL->parent_path().lexically_normal();
    std::filesystem::path candidate = (folder / *externalPath_).lexically_normal();
    // A stored relative path is only followed inside the document's folder.
    std::filesystem::path inside = candidate.lexically_relative(folder);
    if (inside.empty() || *inside.begin() == "..")
        return {};
    return {candidate};
}

std::optional<std::filesystem::path> ZKAttachment::resolvedURL(Error* error) const
{
    if (url_)
        return url_;
    if (!bookmarkData_) {
        fail(error, FileReferenceErrorDomain, FileReferenceMalformedDataError,
             "The attachment has no file reference.");
        return std::nullopt;
    }
    auto reference = FileReference::withData(*bookmarkData_, error);
    if (!reference)
        return std::nullopt;
    url_ = reference->resolve(candidatePaths(), error);
    return url_;
}

std::optional<std::filesystem::path> ZKAttachment::url() const
{
    if (url_)
        return url_;
    Error error;
    auto url = resolvedURL(&error);
    if (!url)
        logError("error resolving attachment " + externalPath_.value_or("(null)") + ": " + error.description());
    return url;
}

void ZKAttachment::setURL(const std::optional<std::filesystem::path>& url)
{
    std::optional<Data> bookmark;
    if (url) {
        Error error;
        if (auto reference = FileReference::forFile(*url, &error))
            bookmark = reference->data();
        else
            logWarning("attachment: no file reference for " + url->string() + ": " + error.description());
    }
    restoreReference(url, std::move(bookmark));
    Ref<VFObject> keepAlive;
    ZKAttachee* attachee = attacheeInterface(&keepAlive);
    if (UndoManager* undoManager = attachee ? attachee->attachmentUndoManager() : nullptr)
        undoManager->setActionName(ZK_LOCALIZED("Fix Attachment", "ZarvikModel"));
}

// Undo puts back the reference exactly as it was, so that undoing a fix
// of a missing file keeps the reference that may still resolve later.
void ZKAttachment::restoreReference(std::optional<std::filesystem::path> url, std::optional<Data> bookmarkData)
{
    Ref<VFObject> keepAlive;
    ZKAttachee* attachee = attacheeInterface(&keepAlive);
    if (UndoManager* undoManager = attachee ? attachee->attachmentUndoManager() : nullptr) {
        Ref<ZKAttachment> self(this);
        undoManager->registerUndo(self, [self, url = url_, bookmarkData = bookmarkData_] {
            self->restoreReference(url, bookmarkData);
        });
    }
    url_ = std::move(url);
    bookmarkData_ = std::move(bookmarkData);
    icon_.reset();
}

std::string ZKAttachment::filename() const
{
    if (externalPath_)
        return lastComponentOf(*externalPath_);
    if (auto path = url())
        return lastComponentOf(path->string());
    return {};
}

Ref<IconImage> ZKAttachment::icon() const
{
    if (icon_)
        return icon_;
    auto path = fullPathViaExternalPath();
    std::shared_ptr<IconProvider> provider = iconProviderSlot();
    if (!path || !provider)
        return nullptr;
    std::error_code ignored;
    Ref<IconImage> fileIcon = std::filesystem::exists(*path, ignored)
                                  ? provider->iconForFile(*path)
                                  : provider->iconForFileType(extensionOf(externalPath_.value_or(path->string())));
    if (!fileIcon)
        return nullptr;
    icon_ = provider->iconWithAliasBadge(*fileIcon);
    return icon_;
}

bool ZKAttachment::openAttachment(Error* error) const
{
    auto path = resolvedURL(error);
    if (!path)
        return false;
    std::shared_ptr<FileOpener> opener = fileOpenerSlot();
    if (!opener)
        return fail(error, "ZKAttachmentErrorDomain", 1, "No application is set up to open attachments.");
    return opener->openFile(*path, error);
}

std::optional<std::string> ZKAttachment::storedPath() const
{
    if (externalPath_)
        return externalPath_;
    if (url_)
        return url_->string();
    return std::nullopt;
}

std::optional<std::string> ZKAttachment::relativePathFromSavingURL() const
{
    auto path = storedPath();
    if (!path)
        return std::nullopt;
    if (path->empty() || path->front() != '/')
        return path;
    Ref<VFObject> keepAlive;
    ZKModelDocument* owner = document(&keepAlive);
    auto saving = owner ? owner->savingToURL() : std::nullopt;
    if (!saving)
        return std::nullopt;
    return relativePathToFilename(saving->parent_path().string(), *path);
}

// An attachment not yet written with its document has no stored path; its
// file's path stands in, so that copying it (pasteboard, change tracking)
// keeps the file.
ValueDictionary ZKAttachment::archiveDictionary() const
{
    auto path = storedPath();
    if (!path || !bookmarkData_)
        return {};
    return {{"externalPath", Value(relativePathFromSavingURL().value_or(*path))},
            {"bookmarkData", Value(base64EncodedString(*bookmarkData_))}};
}

void ZKAttachment::updateToBaseURL(const std::filesystem::path& base)
{
    auto path = fullPathViaExternalPath();
    if (!path)
        return;
    if (auto relative = relativePathToFilename(base.parent_path().string(), path->string()))
        externalPath_ = std::move(*relative);
}

bool ZKAttachment::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext*, Error*)
{
    if (auto uri = cursor.attributeNamed("uri"); uri && !uri->empty()) {
        if (auto path = pathFromURLString(*uri))
            externalPath_ = std::move(*path);
        else
            logWarning("attachment: ignoring the location \"" + *uri + "\", which is not a file URL");
    }
    if (cursor.openNextChildElementNamed("bookmarkData")) {
        std::string text = VFCharacterDataFromElement(cursor.currentElement());
        cursor.closeElement();
        if (!text.empty()) {
            if (auto data = base64DecodedData(text)) {
                bookmarkData_ = std::move(*data);
                url_.reset();
                icon_.reset();
            } else {
                logWarning("attachment: ignoring bookmarkData that is not Base64");
            }
        }
    }
    return true;
}

void ZKAttachment::writeContentsXML(VFXMLDocument& xml, const std::optional<std::filesystem::path>& baseURL) const
{
    std::optional<std::string> uri;
    if (baseURL && externalPath_) {
        if (auto relative = relativePathToFilename(baseURL->parent_path().string(), *externalPath_))
            uri = urlStringForPath(*relative);
    }
    if (!uri) {
        if (auto path = url())
            uri = urlStringForPath(path->string());
    }
    if (uri)
        xml.topElement()->setAttribute("uri", *uri);
    xml.appendElement("bookmarkData", bookmarkData_ ? base64EncodedString(*bookmarkData_) : std::string());
}

bool ZKAttachment::writeContentsXML(VFXMLDocument& xml, ZKAttachmentArchiveContext*, Error*)
{
    Ref<VFObject> keepAlive;
    ZKModelDocument* owner = document(&keepAlive);
    writeContentsXML(xml, owner ? owner->savingToURL() : std::nullopt);
    return true;
}

std::string reasonString(const Error& error)
{
    auto it = error.userInfo.find(ZKFailureReasonErrorKey);
    if (it != error.userInfo.end() && !it->second.empty())
        return it->second;
    return error.localizedDescription;
}

ValueDictionary ZKAttachment::debugDictionary() const
{
    ValueDictionary dictionary = VFObject::debugDictionary();
    if (externalPath_)
        dictionary["externalPath"] = Value(*externalPath_);
    if (url_)
        dictionary["url"] = Value(url_->string());
    dictionary["hasBookmarkData"] = Value(bool(bookmarkData_));
    return dictionary;
}

} // namespace zk
