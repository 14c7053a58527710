#include "StrovaneShapes/Text/DTTextStorage.h"

#include "Platform/Foundation/Diagnostics.h"

#include <gtest/gtest.h>

using namespace zk;

namespace {

struct Delegate : DTTextStorageFastDelegate {
    int ended = 0;
    std::vector<bool> adjustments;
    void textStorageDidEndEditing() override { ++ended; }
    void adjustAlignmentInTextStorage(DTTextStorage&, bool onlyIfMissing) override { adjustments.push_back(onlyIfMissing); }
};

TextAttributes boldRed()
{
    TextAttributes a;
    a.font = Font("DejaVu Serif", 18, true);
    a.color = {1, 0, 0, 1};
    return a;
}

} // namespace

TEST(TextStorage, ClearedTextKeepsItsAttributesForWhatIsTypedNext)
{
    auto delegate = make<Delegate>();
    auto storage = make<DTTextStorage>("Label", boldRed());
    storage->setFastDelegate(delegate.get());
    storage->replaceCharacters({0, 5}, "");
    storage->replaceCharacters({0, 0}, "New");
    EXPECT_EQ(storage->attributesAt(0)->font, boldRed().font);
    EXPECT_TRUE(delegate->adjustments.empty());

    // A storage empty since it was made asks once for the alignment.
    auto fresh = make<DTTextStorage>();
    fresh->setFastDelegate(delegate.get());
    fresh->replaceCharacters({0, 0}, "typed");
    EXPECT_EQ(delegate->adjustments, std::vector<bool>{false});

    // Partial deletes and whole replacements remember nothing.
    storage->replaceCharacters({0, 1}, "");
    storage->replaceCharacters({0, storage->length()}, "other");
    EXPECT_FALSE(storage->zeroLengthAttributes());
}

TEST(TextStorage, TransactionsAndGuardedReads)
{
    auto delegate = make<Delegate>();
    auto storage = make<DTTextStorage>("abc");
    storage->setFastDelegate(delegate.get());
    storage->beginEditing();
    storage->beginEditing();
    storage->beginEditing();
    storage->endEditing();
    storage->endEditing();
    EXPECT_EQ(delegate->ended, 0);
    storage->endEditing();
    EXPECT_EQ(delegate->ended, 1);
    storage->endEditing(); // unmatched: still heard
    EXPECT_EQ(delegate->ended, 2);

    ScopedLogCapture log;
    AttributedRange range;
    EXPECT_FALSE(storage->attributesAt(3, &range));
    EXPECT_EQ(range, (AttributedRange{3, 0}));
}

TEST(TextStorage, SynchronizedOutlineCopy)
{
    auto real = make<DTTextStorage>("xy");
    auto outline = make<DTTextStorage>("xy");
    outline->setSynchronizedStorage(real);
    outline->replaceCharacters({1, 0}, "ab");
    EXPECT_EQ(real->utf8(), "xaby");
    outline->setAttributes(boldRed(), {0, 2});
    EXPECT_EQ(outline->attributesAt(0)->font, Font("DejaVu Serif", 12, true));
    EXPECT_EQ(outline->attributesAt(0)->color, (RGBAColor{0, 0, 0, 1}));
}
