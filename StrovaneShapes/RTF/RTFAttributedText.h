#pragma once
// Rich text of graphics as RTF documents: the writer of a text's RTF form
// (font and colour tables, runs with font, size, bold, italic, underline,
// colour, kerning (\expndtw), strikethrough, outline width (\strokewidth)
// and shadow (\shad with offset, blur and colour; its alpha in permille as
// \shada, a word other readers skip), paragraph alignment and line spacing
// (\pard, \ql ... \qnatural, \slleading), line breaks as paragraphs,
// characters outside ASCII as Unicode escapes) and the reader of such
// documents back into attributed text.
//
// The reader interprets the words the writer uses and the common ones of
// other writers (\par, \line, \tab, \plain, \ulnone, \cf0), skips
// destinations it does not know, and drops colour alpha (RTF has none).
// Fonts the machine lacks are replaced by the user font; the names asked
// for stay visible through the font table. Nesting is bounded as in the
// font-table reader.

#include "Platform/Text/AttributedString.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

std::string rtfFromAttributedString(const AttributedString& text);

// None when the text is not an RTF document (it must start with "{\rtf").
std::optional<AttributedString> attributedStringFromRTF(std::string_view rtf);

} // namespace zk
