// The documentation window's and the completion list's pieces without
// their views: style sheets, outline rows and identifiers, selection rows.
#include "Ravlet/Console/CompletionRow.h"
#include "Ravlet/Console/DocumentationOutline.h"
#include "Ravlet/Console/DocumentationStyleSheets.h"
#include "Ravlet/Console/SourceTheme.h"
#include "Ravlet/Runtime/Runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace zk::Ravlet::test {

TEST(DocumentationStyleSheets, EachSheetIsReadOnceFromTheResources)
{
    for (auto sheet : {DocumentationStyleSheet::standard, DocumentationStyleSheet::light, DocumentationStyleSheet::dark,
                       DocumentationStyleSheet::releaseNotes}) {
        const std::string& text = documentationStyleSheet(sheet);
        EXPECT_NE(text.find('{'), std::string::npos) << documentationStyleSheetName(sheet);
        EXPECT_EQ(&documentationStyleSheet(sheet), &text) << documentationStyleSheetName(sheet);
    }
    EXPECT_STREQ(documentationStyleSheetName(DocumentationStyleSheet::releaseNotes), "MarkdownStyleSheet-releaseNotes");
}

TEST(DocumentationStyleSheets, UnreadableSheetIsEmptyAndMissingOneStops)
{
    auto folder = std::filesystem::temp_directory_path() / ("zk-style-sheets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "folder.css");
    {
        std::ofstream(folder / "binary.css", std::ios::binary) << std::string("body {}\xff\xfe", 10);
        std::ofstream(folder / "plain.css") << "a { color: red; }";
    }
    EXPECT_EQ(readDocumentationStyleSheet(folder / "plain.css"), "a { color: red; }");
    EXPECT_EQ(readDocumentationStyleSheet(folder / "binary.css"), "");
    EXPECT_EQ(readDocumentationStyleSheet(folder / "folder.css"), "");
    EXPECT_DEATH(readDocumentationStyleSheet(folder / "missing.css"), "missing");
    std::filesystem::remove_all(folder);
}

TEST(CompletionRow, SelectionRedrawsTheWholeRowEvenWhenUnchanged)
{
    std::vector<RectValue> redrawn;
    CompletionRow row([&](const RectValue& rect) { redrawn.push_back(rect); });
    RectValue bounds{{0, 40}, {300, 20}};
    row.setBounds(bounds);

    EXPECT_FALSE(row.selectionFill(bounds, true));
    row.setSelected(true);
    row.setSelected(true);
    ASSERT_EQ(redrawn.size(), 2u);
    EXPECT_EQ(redrawn[0], bounds);
    EXPECT_EQ(redrawn[1], bounds);

    RectValue part{{10, 40}, {50, 20}};
    auto fill = row.selectionFill(part, true);
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->rect, part);
    EXPECT_EQ(fill->color.get(), SourceTheme::currentTheme()->colors().selectionFill.get());
    EXPECT_FALSE(fill->sourceOver);
    EXPECT_TRUE(row.selectionFill(part, false)->sourceOver);

    row.setSelected(false);
    EXPECT_EQ(redrawn.size(), 3u);
    EXPECT_FALSE(row.selectionFill(part, false));
}

TEST(DocumentationOutline, RowsOfSectionsClassesAndEntries)
{
    Ref<ClassDescription> root = ClassDescription::makeRoot(nullptr);
    Ref<ClassDescription> dotted = ClassDescription::make("Foo.Bar", root, nullptr, DirectObject::classInfo());
    struct Case {
        DocumentationOutlineItem item;
        const std::string& identifier;
        std::string text;
        bool isHeader;
    };
    const Case cases[] = {
        {DocumentationSection::documentation, regularCellIdentifier(), "Documentation", false},
        {DocumentationSection::api, headerCellIdentifier(), "API", true},
        {dotted, regularCellIdentifier(), "Foo.Bar", false},
        {make<BundleDocumentation>("Getting Started", std::filesystem::path("Guide.md")), regularCellIdentifier(),
         "Getting Started", false},
    };
    for (const Case& k : cases) {
        std::optional<DocumentationRow> row = documentationRow(k.item);
        ASSERT_TRUE(row) << k.text;
        EXPECT_EQ(&row->identifier, &k.identifier) << k.text;
        EXPECT_EQ(row->text, k.text);
        EXPECT_EQ(row->isHeader, k.isHeader) << k.text;
    }
    EXPECT_FALSE(documentationRow(Ref<ClassDescription>()));
    EXPECT_EQ(regularCellIdentifier(), "regular");
    EXPECT_EQ(headerCellIdentifier(), "header");
}

TEST(DocumentationOutline, RestorationMatchesOnlyTheWindowIdentifier)
{
    EXPECT_EQ(&documentationWindowIdentifier(), &documentationWindowIdentifier());
    EXPECT_TRUE(restoresDocumentationWindow("com.varoworks.Ravlet.Documentation"));
    for (const char* other : {"", "com.varoworks.Ravlet.Console", "com.varoworks.Ravlet.Documentation ",
                              "COM.VAROWORKS.RAVLET.DOCUMENTATION"})
        EXPECT_FALSE(restoresDocumentationWindow(other)) << other;
}

} // namespace zk::Ravlet::test
