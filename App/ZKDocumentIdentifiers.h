#pragma once
// Keeps a plan that publishes or subscribes from being published from two
// files at once. Each plan file carries an identifier of its own (kept by
// the file system in an extended attribute, carried over by the program's
// saves, lost by a copy); the plan remembers, per installation (publishing
// client), the identifier of the file it was saved to. When the two differ,
// the file was copied, moved or restored, and the user is asked before the
// plan's publishing actions run.
//
// The window shows the questions; what each answer does is here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zk {

class ZKDocument;
class ZKProject;

// This installation's publishing client identifier, made on first use and
// kept in the user default "PublishingClientIdentifier".
std::string publishingClientIdentifier();

// The identifier the file system keeps for the file, or none.
std::optional<int64_t> fileSystemDocumentIdentifierForURL(const std::filesystem::path& url);
// Gives the file an identifier when it has none; false (errno kept) when
// the file system refuses.
bool markFileTracked(const std::filesystem::path& url);
// Writes the identifier onto the file (a save carries the old file's
// identifier over to the new one); false when the file system refuses.
bool setFileSystemDocumentIdentifier(const std::filesystem::path& url, int64_t identifier);

// Records the file's identifier in the plan for this client; true when a
// new one was recorded (the document is then marked changed when asked).
bool trackDocumentIdentifierForFileURL(ZKDocument& document, const std::optional<std::filesystem::path>& url,
                                       bool updateChangeCount);
// The same for the document's own file, marking it changed.
void trackDocumentIdentifier(ZKDocument& document);

enum class ZKPublishingIdentityCheck {
    // Nothing to ask.
    None,
    // The file's identifier is not the one the plan remembers: ask whether
    // it is a new document or a moved one.
    IdentifierChanged,
    // The plan remembers an identifier but the file system keeps none for
    // this file: a copy cannot be told from the original.
    NoFileIdentifier,
};
// The check run when the document's window is first shown.
ZKPublishingIdentityCheck checkPublishingIdentity(ZKDocument& document);

// The question's texts.
extern const char* const ZKIdentifierChangedMessage;
std::string identifierChangedInformativeText(const ZKProject& project);
// Each publishing action's brief description on a line of its own, after a
// tab and a bullet.
std::string publishingActionsDescription(const ZKProject& project);

// "This is a New Document", then "Disable & Review": every action cycled
// and made inactive, publishing on save and automatic updates off, the new
// identifier recorded.
void disablePublishingForNewDocument(ZKDocument& document);
// "This Document Was Moved", then "Remember ID".
void rememberMovedDocument(ZKDocument& document);

// Whether the plan was written by a newer version of the program (its
// package format version is above 2).
bool needsVersionWarning(const ZKDocument& document);

} // namespace zk
