#include "Ravlet/Console/DocumentationStyleSheets.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/Unicode.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#ifndef ZK_RAVLET_RESOURCE_DIR
#error "ZK_RAVLET_RESOURCE_DIR names the folder of the script framework's resources"
#endif

namespace zk::Ravlet {

const char* documentationStyleSheetName(DocumentationStyleSheet sheet)
{
    switch (sheet) {
    case DocumentationStyleSheet::standard: return "MarkdownStyleSheet";
    case DocumentationStyleSheet::light: return "MarkdownStyleSheet-light";
    case DocumentationStyleSheet::dark: return "MarkdownStyleSheet-dark";
    case DocumentationStyleSheet::releaseNotes: return "MarkdownStyleSheet-releaseNotes";
    }
    ZK_FATAL("an unknown documentation style sheet");
}

std::string readDocumentationStyleSheet(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        ZK_FATAL("the style sheet " + path.string() + " is missing from the script framework's resources");
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return {};
    }
    if (in.bad() || !isValidUTF8(text))
        return {};
    return text;
}

// Each sheet is read once, under the thread-safe initialisation of its own
// static; later calls answer the same text.
const std::string& documentationStyleSheet(DocumentationStyleSheet sheet)
{
    auto load = [](DocumentationStyleSheet s) {
        return readDocumentationStyleSheet(std::filesystem::path(ZK_RAVLET_RESOURCE_DIR) /
                                           (std::string(documentationStyleSheetName(s)) + ".css"));
    };
    switch (sheet) {
    case DocumentationStyleSheet::standard: {
        static const std::string text = load(sheet);
        return text;
    }
    case DocumentationStyleSheet::light: {
        static const std::string text = load(sheet);
        return text;
    }
    case DocumentationStyleSheet::dark: {
        static const std::string text = load(sheet);
        return text;
    }
    case DocumentationStyleSheet::releaseNotes: {
        static const std::string text = load(sheet);
        return text;
    }
    }
    ZK_FATAL("an unknown documentation style sheet");
}

} // namespace zk::Ravlet
