#include "App/ZKTemplateNames.h"

#include "Platform/Foundation/StringTable.h"

#include <cstdlib>

namespace zk {

const char* const ZKTemplateNamesTable = "TemplateNames";

namespace {

struct TemplateName {
    const char* language;
    const char* name;
};

// The names of "Empty Plan", the one factory template the program carries.
constexpr TemplateName emptyPlanNames[] = {
    {"de", "Leerer Plan"}, {"es", "Plan vac\u00edo"}, {"fr", "Plan vide"},
    {"it", "Piano vuoto"}, {"ja", "\u7a7a\u306e\u30d7\u30e9\u30f3"}, {"nl", "Leeg plan"},
};

} // namespace

std::string userMessagesLanguage()
{
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        std::string locale = value;
        // LANGUAGE lists languages by preference, separated by colons.
        locale = locale.substr(0, locale.find(':'));
        locale = locale.substr(0, locale.find_first_of("_.@"));
        if (locale.empty() || locale == "C" || locale == "POSIX")
            return "en";
        return locale;
    }
    return "en";
}

void registerTemplateNames(std::string_view language)
{
    language = language.substr(0, language.find_first_of("_-.@"));
    std::string emptyPlan = "Empty Plan";
    for (const TemplateName& entry : emptyPlanNames)
        if (language == entry.language)
            emptyPlan = entry.name;
    StringTable::registerTable(ZKTemplateNamesTable, {{"Empty Plan", emptyPlan}});
}

} // namespace zk
