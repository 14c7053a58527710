#include "StrovaneShapes/Text/TextTag.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

std::string replaced(const std::string& text, const TextTagGraphic& graphic, const TextTagCanvas& canvas,
                     const TextTagDocument* document)
{
    AttributedString s(text, TextAttributes());
    TextTag::replaceTagsInText(s, graphic, canvas, document);
    return s.utf8();
}

} // namespace

TEST(TextTag, ReplacementsPagesAndUnknownTags)
{
    auto shared = make<TextTagCanvas>();
    TextTagCanvas& canvas = *shared;
    canvas.sheetTitle = "<%Canvas%>";
    canvas.pageSize = {100, 100};
    canvas.horizontalPages = 2;
    TextTagDocument document;
    document.models = {shared};
    TextTagGraphic graphic;
    graphic.geometricBounds = {120, 10, 20, 20};

    EXPECT_EQ(replaced("Page <%#%> of <%TotalPages%>", graphic, canvas, &document), "Page 2 of 2");
    // An unknown tag stays; a replacement is not expanded again.
    EXPECT_EQ(replaced("<%Foo%> and <%canvas%>", graphic, canvas, &document), "<%Foo%> and <%Canvas%>");
    EXPECT_EQ(replaced("<%UserData color%>!", graphic, canvas, &document), "!");
    EXPECT_EQ(replaced("<%Length%>", graphic, canvas, &document), "<%Length%>");
    EXPECT_EQ(replaced("<%Document%>", graphic, canvas, nullptr), "<%Document%>");

    AttributedString open("a <% b", TextAttributes());
    EXPECT_FALSE(TextTag::hasPossibleTags(open));
    EXPECT_EQ(replaced("a <% b", graphic, canvas, &document), "a <% b");

    document.creationDate = SystemDate::fromUnixTime(86400 * (365 + 180));
    EXPECT_EQ(replaced("<%creationdate %Y%>", graphic, canvas, &document), "1971");
    EXPECT_EQ(replaced("<%ModificationDate%>", graphic, canvas, &document), "Unknown");
}

TEST(TextTag, RegistryOrderAndReplacement)
{
    TextTag::registerAllTags();
    auto tags = TextTag::allTextTags();
    ASSERT_GE(tags.size(), 29u);
    for (size_t i = 1; i < tags.size(); ++i)
        EXPECT_LE(tags[i - 1]->tagOrder(), tags[i]->tagOrder());
    TextTag::registerTextTag(make<TextTag>("canvas", "Other", 50, 1, [](auto&&...) { return std::optional<std::string>("other"); }));
    EXPECT_EQ(TextTag::allTextTags().size(), tags.size() + 1);
    TextTagCanvas canvas;
    EXPECT_EQ(replaced("<%Canvas%>", {}, canvas, nullptr), "other");
}
