#include "ViewTypes/TYPageAdornment.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Style/VSStyle.h"
#include "Platform/Style/VSStyleContext.h"
#include "ViewTypes/TYLayoutStyles.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

class Document : public Object, public TYPageAdornmentOwner {
public:
    RunLoop loop;
    Ref<VSStyleContext> context = make<VSStyleContext>(make<UndoManager>(&loop), nullptr, "styles",
                                                       std::vector<Ref<VSStyleAttribute>>{});
    Ref<VSStyle> base = make<VSStyle>(context.get());
    VSStyleContext* styleContext() override { return context.get(); }
    Ref<VSStyle> baseStyle() override { return base; }
};

class PageAdornment : public ::testing::Test {
protected:
    Ref<Document> document = make<Document>();
    Ref<TYPageAdornment> adornment = make<TYPageAdornment>(document.get());
};

TEST_F(PageAdornment, ActivityAndPageKinds)
{
    EXPECT_FALSE(adornment->headersOrFootersAreActiveForAnyPages());
    EXPECT_EQ(adornment->headerTopMargin(), 18.0);
    for (int64_t page : {-3, -2, 0, 1, 2, 3})
        EXPECT_EQ(adornment->pageIdentifierForPageNumber(page), TYPAMasterPagePageIdentifier) << page;

    // Reading an empty master header keeps it inactive.
    adornment->valueOfType(TYPAHeadersIdentifier, TYPALeftHeaderFooterName, TYPAMasterPagePageIdentifier);
    EXPECT_FALSE(adornment->headersOrFootersAreActiveForAnyPages());
    adornment->setValue(make<TYTextStorage>("Plan", nullptr), TYPAHeadersIdentifier, TYPACenterHeaderFooterName,
                        TYPAMasterPagePageIdentifier);
    EXPECT_TRUE(adornment->headersOrFootersAreActiveForAnyPages());

    std::vector<std::string> notices;
    adornment->addObserver([&](const KeyValueChangeInfo& change) { notices.push_back(std::to_string(int(change.kind))); },
                           "pagesUsingCustomHeadersAndFooters");
    adornment->setCustomHeadersAndFootersAreActive(true, TYPAEvenPagesPageIdentifier);
    EXPECT_TRUE(adornment->customHeadersAndFootersAreActiveForPage(TYPAOddPagesPageIdentifier));
    EXPECT_FALSE(notices.empty());
    EXPECT_EQ(adornment->pageIdentifierForPageNumber(3), TYPAOddPagesPageIdentifier);
    EXPECT_EQ(adornment->pageIdentifierForPageNumber(1), TYPAOddPagesPageIdentifier);
    EXPECT_EQ(adornment->pageIdentifierForPageNumber(2), TYPAEvenPagesPageIdentifier);
    adornment->setCustomHeadersAndFootersAreActive(true, TYPAFirstPagePageIdentifier);
    EXPECT_EQ(adornment->pageIdentifierForPageNumber(1), TYPAFirstPagePageIdentifier);
    adornment->setCustomHeadersAndFootersAreActive(false, TYPAOddPagesPageIdentifier);
    EXPECT_FALSE(adornment->customHeadersAndFootersAreActiveForPage(TYPAEvenPagesPageIdentifier));
    EXPECT_TRUE(adornment->customHeadersAndFootersAreActiveForPage(TYPAMasterPagePageIdentifier));
}

TEST_F(PageAdornment, TextsAreMadeAlignedStrippedAndCopiedDeeply)
{
    Ref<TYTextStorage> right = adornment->valueOfType(TYPAFootersIdentifier, TYPARightHeaderFooterName, int64_t(5));
    EXPECT_EQ(right->length(), 0u);
    EXPECT_EQ(right->baseStyle()->valueForAttribute(TYLayoutStyles::paragraphAlignment()), Value(int(TYTextAlignmentRight)));
    EXPECT_EQ(right->baseStyle()->cascadeStyles().front(), document->base);
    EXPECT_EQ(adornment->valueOfType(TYPAFootersIdentifier, TYPARightHeaderFooterName, TYPAMasterPagePageIdentifier), right)
        << "stored on first read";
    adornment->setValue(nullptr, TYPAFootersIdentifier, TYPARightHeaderFooterName, TYPAMasterPagePageIdentifier);
    EXPECT_TRUE(adornment->pageHeadersAndFootersByPageIdentifier().at(TYPAMasterPagePageIdentifier).at(TYPAFootersIdentifier).empty());

    auto shaded = make<TYTextStorage>("Page", nullptr);
    shaded->addAttribute(TYBackgroundColorAttributeName, Value(Ref<Object>(Color::withRed(1, 0, 0))), {0, 4});
    adornment->setValue(shaded, TYPAHeadersIdentifier, TYPALeftHeaderFooterName, TYPAFirstPagePageIdentifier);
    EXPECT_EQ(adornment->valueOfType(TYPAHeadersIdentifier, TYPALeftHeaderFooterName, TYPAFirstPagePageIdentifier)
                  ->fullRangeBackgroundColor(),
              nullptr);

    auto copy = adornment->copy();
    copy->setCustomHeadersAndFootersAreActive(true, TYPAFirstPagePageIdentifier);
    EXPECT_FALSE(adornment->customHeadersAndFootersAreActiveForAnyPages());
    Ref<TYTextStorage> copied = copy->valueOfType(TYPAHeadersIdentifier, TYPALeftHeaderFooterName, TYPAFirstPagePageIdentifier);
    EXPECT_NE(copied, shaded);
    copied->replaceCharacters({0, 4}, std::string_view("Seite"));
    EXPECT_EQ(shaded->plainString(), "Page");

    adornment->copyHeadersAndFootersForPage(TYPAFirstPagePageIdentifier, TYPAEvenPagesPageIdentifier);
    EXPECT_EQ(adornment->valueOfType(TYPAHeadersIdentifier, TYPALeftHeaderFooterName, TYPAEvenPagesPageIdentifier)->plainString(),
              "Page");
    adornment->copyHeadersAndFootersForPage(TYPAOddPagesPageIdentifier, TYPAEvenPagesPageIdentifier);
    EXPECT_FALSE(adornment->pageHeadersAndFootersByPageIdentifier().count(TYPAEvenPagesPageIdentifier));
    EXPECT_TRUE(adornment->debugDictionary().count("pageHeadersAndFootersByPageIdentifier"));
}

} // namespace
} // namespace zk
