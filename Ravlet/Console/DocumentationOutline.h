#pragma once
// The API documentation window's outline and restoration, without the
// window: the identifiers of the outline's two row prototypes and of the
// window, the row that each outline item is shown in, and the restoration
// check that brings the window back.
//
// The outline has two sections, Documentation (the entries the
// application's resources carry) and API (the tree of script classes); the
// window library makes the row views from its prototypes and fills their
// text fields with the source theme's font and the text answered here.

#include "Ravlet/BundleDocumentation.h"
#include "Ravlet/Runtime/ClassDescription.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zk::Ravlet {

// "regular": the prototype of every ordinary row.
const std::string& regularCellIdentifier();
// "header": the prototype of the API section's row (a text field and an
// export button).
const std::string& headerCellIdentifier();
// "com.varoworks.Ravlet.Documentation": the window's identifier for window
// restoration.
const std::string& documentationWindowIdentifier();

enum class DocumentationSection { documentation, api };

// The Documentation section lists the bundles' documentation entries.
using DocumentationOutlineItem
    = std::variant<DocumentationSection, Ref<ClassDescription>, Ref<BundleDocumentation>>;

// The row an item is shown in: its prototype's identifier, the text of its
// text field, and whether it is the header row (whose export button gets the
// platform's share image).
struct DocumentationRow {
    const std::string& identifier;
    std::string text;
    bool isHeader = false;
};

// The sections first (Documentation, then API), both group rows; a script
// class shows its whole dotted constructor name. A class item without a
// description gets no row.
std::optional<DocumentationRow> documentationRow(const DocumentationOutlineItem& item);

// Window restoration: whether the identifier handed to the menu controller
// names the documentation window (text equality). Any other identifier ends
// the restoration with the user-cancelled error.
bool restoresDocumentationWindow(std::string_view identifier);

} // namespace zk::Ravlet
