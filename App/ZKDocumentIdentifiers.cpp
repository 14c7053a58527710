#include "App/ZKDocumentIdentifiers.h"

#include "App/ZKDocument.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/XMLIdentifier.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>
#include <sys/xattr.h>

namespace zk {

namespace {

constexpr const char* IdentifierAttribute = "user.zarvik.document-identifier";
constexpr const char* ClientIdentifierKey = "PublishingClientIdentifier";

int64_t newIdentifier()
{
    std::random_device device;
    std::uniform_int_distribution<int64_t> distribution(1, INT64_MAX);
    return distribution(device);
}

std::optional<int64_t> rememberedIdentifier(const ZKProject& project)
{
    const auto& identifiers = project.publishingClientDocumentIdentifiers();
    auto it = identifiers.find(publishingClientIdentifier());
    if (it == identifiers.end())
        return std::nullopt;
    return it->second;
}

} // namespace

const char* const ZKIdentifierChangedMessage = "This document\u2019s identifier has changed.";

std::string publishingClientIdentifier()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    std::string identifier = defaults.stringForKey(ClientIdentifierKey);
    if (identifier.empty()) {
        identifier = VFXMLCreateID();
        defaults.setObject(Value(identifier), ClientIdentifierKey);
    }
    return identifier;
}

std::optional<int64_t> fileSystemDocumentIdentifierForURL(const std::filesystem::path& url)
{
    char text[32] = {};
    ssize_t length = ::getxattr(url.c_str(), IdentifierAttribute, text, sizeof text - 1);
    if (length <= 0)
        return std::nullopt;
    int64_t identifier = 0;
    auto [end, code] = std::from_chars(text, text + length, identifier);
    if (code != std::errc() || end != text + length || identifier <= 0)
        return std::nullopt;
    return identifier;
}

bool setFileSystemDocumentIdentifier(const std::filesystem::path& url, int64_t identifier)
{
    std::string text = std::to_string(identifier);
    return ::setxattr(url.c_str(), IdentifierAttribute, text.data(), text.size(), 0) == 0;
}

bool markFileTracked(const std::filesystem::path& url)
{
    if (fileSystemDocumentIdentifierForURL(url))
        return true;
    return setFileSystemDocumentIdentifier(url, newIdentifier());
}

bool trackDocumentIdentifierForFileURL(ZKDocument& document, const std::optional<std::filesystem::path>& url,
                                       bool updateChangeCount)
{
    if (!url)
        return false;
    if (!markFileTracked(*url))
        logWarning("Tracking the document identifier for " + url->string() + " failed with errno:" +
                   std::to_string(errno) + " (" + std::strerror(errno) + ")");
    std::optional<int64_t> identifier = fileSystemDocumentIdentifierForURL(*url);
    ZKProject& project = *document.project();
    if (!identifier || rememberedIdentifier(project) == identifier)
        return false;
    project.setDocumentIdentifier(*identifier, publishingClientIdentifier());
    if (updateChangeCount)
        document.updateChangeCountDone();
    return true;
}

void trackDocumentIdentifier(ZKDocument& document)
{
    trackDocumentIdentifierForFileURL(document, document.fileURL(), true);
}

ZKPublishingIdentityCheck checkPublishingIdentity(ZKDocument& document)
{
    std::optional<std::filesystem::path> url = document.fileURL();
    if (!url)
        return ZKPublishingIdentityCheck::None;
    const ZKProject& project = *document.project();
    std::optional<int64_t> remembered = rememberedIdentifier(project);
    if (!remembered || project.publishingActions().empty())
        return ZKPublishingIdentityCheck::None;
    std::optional<int64_t> identifier = fileSystemDocumentIdentifierForURL(*url);
    if (!identifier) {
        // A file system that keeps no identifiers cannot tell a copy from
        // the original; asking on every opening would leave no answer that
        // sticks ("Remember ID" cannot record one), so the window shows a
        // warning it can dismiss instead.
        return ZKPublishingIdentityCheck::NoFileIdentifier;
    }
    return *identifier == *remembered ? ZKPublishingIdentityCheck::None : ZKPublishingIdentityCheck::IdentifierChanged;
}

std::string publishingActionsDescription(const ZKProject& project)
{
    std::string joined;
    for (const Ref<ZKPublishSubscribeAction>& action : project.publishingActions()) {
        if (!joined.empty())
            joined += "\n\t\u2022 ";
        joined += action->briefDescription();
    }
    return "\t\u2022 " + joined;
}

std::string identifierChangedInformativeText(const ZKProject& project)
{
    return "Document identifiers change when a document is moved to a different drive or volume (or replaced with "
           "a backup), or if a new document is created by duplicating an existing document.\n\nIf this is a new "
           "document, these publish and subscribe actions need to be disabled as they may conflict with the "
           "original document:\n\n" +
           publishingActionsDescription(project) + "\n";
}

void disablePublishingForNewDocument(ZKDocument& document)
{
    ZKProject& project = *document.project();
    for (const Ref<ZKPublishSubscribeAction>& action : project.publishingActions())
        action->cycle();
    project.setPublishOnSave(false);
    project.setSubscribeRefreshMinutes(0);
    trackDocumentIdentifier(document);
    for (const Ref<ZKPublishSubscribeAction>& action : project.publishingActions())
        action->setActive(false);
}

void rememberMovedDocument(ZKDocument& document)
{
    trackDocumentIdentifier(document);
}

bool needsVersionWarning(const ZKDocument& document)
{
    return document.fileFormatVersion() > 2;
}

} // namespace zk
