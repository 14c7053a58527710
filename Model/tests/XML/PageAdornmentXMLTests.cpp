#include "Model/ViewState/TYPageAdornment.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zk;

namespace {

// What the adornment writes inside a "project" element, without the
// declaration and the project element itself.
std::string written(TYPageAdornment& adornment)
{
    VFXMLDocument document("project");
    EXPECT_TRUE(adornment.writeContentsXML(document, nullptr, nullptr));
    std::string text = document.xmlString();
    text = text.substr(text.find('\n') + 1);
    std::string compact;
    for (char c : text)
        if (c != '\n')
            compact += c;
    size_t at;
    while ((at = compact.find("  ")) != std::string::npos)
        compact.erase(at, 1);
    while ((at = compact.find("> <")) != std::string::npos)
        compact.erase(at + 1, 1);
    return compact;
}

Ref<TYPageAdornment> read(const std::string& adornmentXML, const ZKFolderContents* folder = nullptr)
{
    Error error;
    Ref<VFXMLDocument> document = VFXMLDocument::withString(adornmentXML, &error);
    EXPECT_TRUE(document) << error.localizedDescription;
    Ref<TYPageAdornment> adornment = make<TYPageAdornment>();
    adornment->setAttachmentFolderForReading(folder);
    VFXMLCursor cursor = document->cursor();
    EXPECT_TRUE(adornment->readContentsXML(cursor, nullptr, nullptr));
    return adornment;
}

Ref<ZKPageAdornmentText> text(const std::string& string)
{
    return make<ZKPageAdornmentText>(string, nullptr);
}

std::string stringAt(const TYPageAdornment& a, const char* type, const char* location, const char* page)
{
    Ref<ZKPageAdornmentText> t = a.valueOfType(type, location, page);
    return t ? t->string() : "<none>";
}

} // namespace

TEST(TYPageAdornmentXML, WritesOnlyWhatDiffersFromANewAdornment)
{
    TYPageAdornment fresh;
    EXPECT_EQ(written(fresh), "<project/>");

    TYPageAdornment centerOnly;
    centerOnly.setValue(text("Plan"), TYPAHeadersIdentifier, TYPACenterHeaderFooterName, TYPAMasterPagePageIdentifier);
    EXPECT_EQ(written(centerOnly), "<project><page-adornment><master-page-headers><header location=\"center\">"
                                   "<styled-text><run>Plan</run></styled-text></header></master-page-headers>"
                                   "</page-adornment></project>");

    TYPageAdornment margin;
    margin.setHeaderTopMargin(24);
    EXPECT_EQ(written(margin), "<project><page-adornment header-top-margin=\"24\"/></project>");

    // Active first page with only empty texts: the group and its mark, no
    // fields. Inactive: nothing.
    TYPageAdornment first;
    first.setValue(text(""), TYPAHeadersIdentifier, TYPALeftHeaderFooterName, TYPAFirstPagePageIdentifier);
    EXPECT_EQ(written(first), "<project/>");
    first.setCustomHeadersAndFootersAreActive(true, TYPAFirstPagePageIdentifier);
    EXPECT_EQ(written(first), "<project><page-adornment><first-page-headers is-active=\"true\"/></page-adornment>"
                              "</project>");
}

TEST(TYPageAdornmentXML, RoundTripKeepsFieldsMarginsAndActivePages)
{
    TYPageAdornment a;
    a.setHeaderTopMargin(30.5);
    a.setFooterBottomMargin(12);
    a.setShouldMirrorMargins(true);
    a.setValue(text(""), TYPAFootersIdentifier, TYPALeftHeaderFooterName, TYPAMasterPagePageIdentifier);
    a.setValue(text("Page "), TYPAFootersIdentifier, TYPACenterHeaderFooterName, TYPAMasterPagePageIdentifier);
    a.valueOfType(TYPAFootersIdentifier, TYPACenterHeaderFooterName, TYPAMasterPagePageIdentifier)
        ->appendAttachment({"pageNumber", "", std::nullopt, std::nullopt});
    a.setValue(text("  "), TYPAFootersIdentifier, TYPARightHeaderFooterName, TYPAMasterPagePageIdentifier);
    a.setValue(text("Odd"), TYPAHeadersIdentifier, TYPARightHeaderFooterName, TYPAOddPagesPageIdentifier);
    a.setCustomHeadersAndFootersAreActive(true, TYPAOddPagesPageIdentifier);

    VFXMLDocument document("project");
    ASSERT_TRUE(a.writeContentsXML(document, nullptr, nullptr));
    Error error;
    Ref<VFXMLDocument> reread = VFXMLDocument::withString(document.xmlString(), &error);
    ASSERT_TRUE(reread) << error.localizedDescription;
    VFXMLCursor cursor = reread->cursor();
    ASSERT_TRUE(cursor.openNextChildElementNamed("page-adornment"));
    Ref<TYPageAdornment> back = make<TYPageAdornment>();
    ASSERT_TRUE(back->readContentsXML(cursor, nullptr, nullptr));

    EXPECT_EQ(back->headerTopMargin(), 30.5);
    EXPECT_EQ(back->footerBottomMargin(), 12);
    EXPECT_TRUE(back->shouldMirrorMargins());
    EXPECT_EQ(stringAt(*back, TYPAFootersIdentifier, TYPALeftHeaderFooterName, TYPAMasterPagePageIdentifier), "<none>");
    EXPECT_EQ(stringAt(*back, TYPAFootersIdentifier, TYPACenterHeaderFooterName, TYPAMasterPagePageIdentifier),
              "Page " + std::string(ZKAttachmentCharacter));
    EXPECT_EQ(back->valueOfType(TYPAFootersIdentifier, TYPACenterHeaderFooterName, TYPAMasterPagePageIdentifier)
                  ->attachments()
                  .at(0)
                  .variableIdentifier,
              "pageNumber");
    EXPECT_EQ(stringAt(*back, TYPAFootersIdentifier, TYPARightHeaderFooterName, TYPAMasterPagePageIdentifier), "  ");
    EXPECT_EQ(stringAt(*back, TYPAHeadersIdentifier, TYPARightHeaderFooterName, TYPAOddPagesPageIdentifier), "Odd");
    EXPECT_TRUE(back->customHeadersAndFootersAreActiveForPage(TYPAEvenPagesPageIdentifier));
    EXPECT_FALSE(back->customHeadersAndFootersAreActiveForPage(TYPAFirstPagePageIdentifier));
}

TEST(TYPageAdornmentXML, ReaderFindsGroupsAndFieldsByName)
{
    Ref<TYPageAdornment> a = read("<page-adornment mirror-margins=\"yes\">"
                                  "<first-page-headers><header><styled-text><run>F</run></styled-text></header>"
                                  "</first-page-headers>"
                                  "<unexpected><header><styled-text><run>X</run></styled-text></header></unexpected>"
                                  "<master-page-headers>"
                                  "<header location=\"middle\"><styled-text><run>M</run></styled-text></header>"
                                  "<footer location=\"left\"><styled-text><run>L</run></styled-text></footer>"
                                  "</master-page-headers>"
                                  "<odd-page-headers is-active=\"true\"/>"
                                  "</page-adornment>");
    EXPECT_TRUE(a->shouldMirrorMargins());
    EXPECT_EQ(a->headerTopMargin(), 18);
    EXPECT_EQ(stringAt(*a, TYPAHeadersIdentifier, TYPACenterHeaderFooterName, TYPAFirstPagePageIdentifier), "F");
    EXPECT_EQ(stringAt(*a, TYPAHeadersIdentifier, TYPACenterHeaderFooterName, TYPAMasterPagePageIdentifier), "M");
    EXPECT_EQ(stringAt(*a, TYPAFootersIdentifier, TYPALeftHeaderFooterName, TYPAMasterPagePageIdentifier), "L");
    EXPECT_FALSE(a->customHeadersAndFootersAreActiveForPage(TYPAFirstPagePageIdentifier));
    EXPECT_TRUE(a->customHeadersAndFootersAreActiveForPage(TYPAOddPagesPageIdentifier));
    EXPECT_TRUE(a->customHeadersAndFootersAreActiveForPage(TYPAEvenPagesPageIdentifier));
    EXPECT_EQ(a->pageHeadersAndFootersByPageIdentifier().size(), 2u) << "the unknown group is passed over";
}

TEST(TYPageAdornmentXML, AttachmentNamesFromADocumentMustBeSingleFileNames)
{
    const ZKFolderContents folder{{"logo.png", Data{7, 7}}};
    for (const char* name : {"../secret", "/etc/passwd", "..", "a\\b", ""}) {
        const std::string xml = std::string("<page-adornment><master-page-headers><header location=\"left\">"
                                            "<styled-text><attachment name=\"") +
                                name + "\"/></styled-text></header></master-page-headers></page-adornment>";
        Ref<TYPageAdornment> a = read(xml, &folder);
        EXPECT_EQ(stringAt(*a, TYPAHeadersIdentifier, TYPALeftHeaderFooterName, TYPAMasterPagePageIdentifier), "<none>")
            << name;
    }
    Ref<TYPageAdornment> good = read("<page-adornment><master-page-headers><header location=\"left\">"
                                     "<styled-text><attachment name=\"logo.png\"/></styled-text></header>"
                                     "</master-page-headers></page-adornment>",
                                     &folder);
    Ref<ZKPageAdornmentText> t =
        good->valueOfType(TYPAHeadersIdentifier, TYPALeftHeaderFooterName, TYPAMasterPagePageIdentifier);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->attachments().size(), 1u);
    EXPECT_EQ(t->attachments()[0].fileContents, (Data{7, 7}));
}

TEST(TYPageAdornmentXML, LinkedFilesAreEmbeddedAndGatheredUnderUniqueNames)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zk-page-adornment-test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "logo.png", std::ios::binary) << "PNG";

    TYPageAdornment a;
    Ref<ZKPageAdornmentText> left = text("");
    left->appendAttachment({"", "", std::nullopt, dir / "logo.png"});
    left->appendAttachment({"", "", std::nullopt, dir / "missing.png"});
    Ref<ZKPageAdornmentText> right = text("");
    right->appendAttachment({"", "logo.png", Data{1}, std::nullopt});
    a.setValue(left, TYPAHeadersIdentifier, TYPALeftHeaderFooterName, TYPAMasterPagePageIdentifier);
    a.setValue(right, TYPAHeadersIdentifier, TYPARightHeaderFooterName, TYPAMasterPagePageIdentifier);

    a.importExternalFiles();
    EXPECT_EQ(left->attachments()[0].fileContents, (Data{'P', 'N', 'G'}));
    EXPECT_FALSE(left->attachments()[0].externalURL);
    EXPECT_TRUE(left->attachments()[1].externalURL) << "an unreadable link stays linked";

    std::set<std::string> gathered;
    ZKFolderContents folder;
    a.gatherAttachments(gathered, folder);
    ASSERT_EQ(folder.size(), 2u);
    EXPECT_EQ(folder.at("logo.png"), (Data{'P', 'N', 'G'}));
    EXPECT_EQ(folder.at("logo-2.png"), (Data{1}));
    EXPECT_EQ(right->attachments()[0].fileName, "logo-2.png");
    std::filesystem::remove_all(dir);
}
