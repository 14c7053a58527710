#pragma once
// The style sheets of the API documentation window's pages: four texts from
// the script framework's resources ("MarkdownStyleSheet.css" and its light,
// dark and release-notes variants), each read on first use and kept for the
// life of the process.

#include <filesystem>
#include <string>

namespace zk::Ravlet {

enum class DocumentationStyleSheet { standard, light, dark, releaseNotes };

// "MarkdownStyleSheet", "MarkdownStyleSheet-light" ... (without ".css").
const char* documentationStyleSheetName(DocumentationStyleSheet sheet);

// The text of one style sheet; the same object on every call.
const std::string& documentationStyleSheet(DocumentationStyleSheet sheet);

// Reads a style sheet. A missing file is a packaging error and stops the
// program; a file that cannot be read as text (unreadable, or not UTF-8)
// gives the empty text.
std::string readDocumentationStyleSheet(const std::filesystem::path& path);

} // namespace zk::Ravlet
