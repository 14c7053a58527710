#pragma once
// The names the factory templates show in the template menu, in the user's
// language: the string table "TemplateNames", keyed by a template's file
// name without extension ("Empty Plan"). Templates the user saved show their
// own file names and are never looked up here.

#include <string>
#include <string_view>

namespace zk {

extern const char* const ZKTemplateNamesTable;

// The language of the user's messages: the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that is set, cut to its language code ("de_CH.UTF-8"
// gives "de"); "en" when none is set or it is "C" or "POSIX".
std::string userMessagesLanguage();

// Registers the names in the language (a code, a region after it is
// ignored); a language without translations registers the English names,
// so a later registration replaces an earlier one in full.
void registerTemplateNames(std::string_view language);

} // namespace zk
