#pragma once
// The plain text of an RTF document, for task and resource notes that MPP
// files keep as RTF: the text of the body with paragraph and line breaks as
// newlines and tabs as tabs; fonts, colours, styles, pictures, fields'
// instructions and every other destination are left out.

#include <optional>
#include <string>
#include <string_view>

namespace zk {

// Answers the text in UTF-8, or none when the bytes are not an RTF document
// (they must begin with "{\rtf"). Undeclared 8-bit text is read as Windows
// code page 1252; "\u" escapes give Unicode characters. Groups nest at most
// a bounded depth: a deeper document is not read as RTF.
std::optional<std::string> plainTextOfRTF(std::string_view rtf);

} // namespace zk
