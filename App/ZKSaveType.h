#pragma once
// The file type a plan is written as, chosen by the extension of the path it
// goes to.

#include "Platform/Foundation/Error.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zk {

// ".zarvik" gives the legacy plan, ".xml" MS Project XML (through its
// filter program), anything else the native package. ".mpp" is written by
// the MPP exporter, not as a document type, and gives none here with the
// reason in the error.
std::optional<std::string> documentTypeForSavePath(const std::filesystem::path& path, Error* error);

class ZKDocument;
// Writes the document to the path as the type its extension names: ".mpp"
// through the MPP exporter, the others as documentTypeForSavePath says.
// False with the reason in the error when nothing was written.
bool saveDocumentToPath(ZKDocument& document, const std::filesystem::path& path, Error* error);

} // namespace zk
