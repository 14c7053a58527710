#include "Ravlet/Console/DocumentationOutline.h"

namespace zk::Ravlet {

// Each identifier is made once, under the thread-safe initialisation of its
// static, and is the same object on every use.
const std::string& regularCellIdentifier()
{
    static const std::string identifier = "regular";
    return identifier;
}

const std::string& headerCellIdentifier()
{
    static const std::string identifier = "header";
    return identifier;
}

const std::string& documentationWindowIdentifier()
{
    static const std::string identifier = "com.varoworks.Ravlet.Documentation";
    return identifier;
}

std::optional<DocumentationRow> documentationRow(const DocumentationOutlineItem& item)
{
    if (const auto* section = std::get_if<DocumentationSection>(&item)) {
        if (*section == DocumentationSection::documentation)
            return DocumentationRow{regularCellIdentifier(), "Documentation"};
        return DocumentationRow{headerCellIdentifier(), "API", true};
    }
    if (const auto* description = std::get_if<Ref<ClassDescription>>(&item)) {
        if (!*description)
            return std::nullopt;
        return DocumentationRow{regularCellIdentifier(), (*description)->constructorName()};
    }
    const Ref<BundleDocumentation>& entry = std::get<Ref<BundleDocumentation>>(item);
    if (!entry)
        return std::nullopt;
    return DocumentationRow{regularCellIdentifier(), entry->name()};
}

bool restoresDocumentationWindow(std::string_view identifier) { return identifier == documentationWindowIdentifier(); }

} // namespace zk::Ravlet
