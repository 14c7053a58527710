#include "ViewTypes/TYTextStorage.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/VFFileWrapper.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

class Listener : public Object, public TYTextStorageFastDelegate {
public:
    int processed = 0;
    Ref<Object> owner;
    void fastDelegateTextStorageDidProcessEditing(TYTextStorage&) override { ++processed; }
    Ref<Object> textStorageAttachmentOwner(TYTextStorage&) override { return owner; }
};

Ref<TYTextStorage> text(std::string_view s) { return make<TYTextStorage>(s, nullptr); }

TEST(TextStorage, CountsWordsAndCharactersOnCharacterEditsOnly)
{
    auto storage = text("two words");
    EXPECT_EQ(storage->wordCount(), 2u);
    EXPECT_EQ(storage->characterCount(), 9u);

    // A letter with a combining mark is one character of two code units.
    storage->replaceCharacters({storage->length(), 0}, std::string_view("e\u0301"));
    EXPECT_EQ(storage->characterCount(), 10u);
    EXPECT_EQ(storage->length(), 11u);

    // An emoji sequence of several code points counts once; punctuation and
    // spaces are no words.
    auto emoji = text("hi \U0001F469\u200D\U0001F467 -- ok, 42");
    EXPECT_EQ(emoji->characterCount(), 14u);
    EXPECT_EQ(emoji->wordCount(), 3u);

    // Attribute edits leave the counts as they are.
    storage->setWordCount(99);
    storage->addAttribute("bold", Value(true), {0, 3});
    EXPECT_EQ(storage->wordCount(), 99u);
    storage->replaceCharacters({0, 3}, std::string_view("three"));
    EXPECT_EQ(storage->wordCount(), 2u);
    EXPECT_EQ(text("")->wordCount(), 0u);
}

TEST(TextStorage, RunsFollowEditsAndCopies)
{
    auto storage = text("abcdef");
    storage->addAttribute("bold", Value(true), {1, 3});  // bcd
    TYTextRange run;
    EXPECT_EQ(storage->attribute("bold", 2, &run), Value(true));
    EXPECT_EQ(run, (TYTextRange{1, 3}));

    // Inserted text takes the attributes of the first replaced character.
    storage->replaceCharacters({2, 1}, std::string_view("XYZ"));  // abXYZdef
    EXPECT_EQ(storage->plainString(), "abXYZdef");
    EXPECT_EQ(storage->attribute("bold", 0, &run), Value());
    EXPECT_EQ(storage->attribute("bold", 3, &run), Value(true));
    EXPECT_EQ(run, (TYTextRange{1, 5}));

    auto part = make<TYTextStorage>(*storage, TYTextRange{4, 3}, nullptr);  // Zde
    EXPECT_EQ(part->plainString(), "Zde");
    EXPECT_EQ(part->attribute("bold", 1, &run), Value(true));
    EXPECT_EQ(run, (TYTextRange{0, 2}));

    // Attributed insertion keeps the inserted runs.
    auto target = text("[]");
    target->replaceCharacters({1, 0}, *part);
    EXPECT_EQ(target->plainString(), "[Zde]");
    EXPECT_EQ(target->attribute("bold", 0), Value());
    EXPECT_EQ(target->attribute("bold", 2, &run), Value(true));
    EXPECT_EQ(run, (TYTextRange{1, 2}));
    EXPECT_EQ(target->attribute("bold", 3), Value());
    EXPECT_EQ(target->wordCount(), 1u);

    storage->removeAttribute("bold", {0, storage->length()});
    EXPECT_EQ(storage->attribute("bold", 3, &run), Value());
    EXPECT_EQ(run, (TYTextRange{0, storage->length()}));
}

TEST(TextStorage, FastDelegateHearsEachProcessedEditOnce)
{
    auto storage = text("abc");
    auto listener = make<Listener>();
    storage->setFastDelegate(listener.get());
    storage->replaceCharacters({0, 0}, std::string_view("x"));
    EXPECT_EQ(listener->processed, 1);
    storage->beginEditing();
    storage->replaceCharacters({0, 0}, std::string_view("y"));
    storage->addAttribute("k", Value(1), {0, 1});
    EXPECT_EQ(listener->processed, 1);
    storage->endEditing();
    EXPECT_EQ(listener->processed, 2);

    // The delegate may name the owner of attachments.
    auto owner = make<Object>();
    EXPECT_EQ(storage->attachmentOwnerAllowingNil(), nullptr);
    listener->owner = owner;
    EXPECT_EQ(storage->attachmentWithFileWrapper(VFFileWrapper::regularFile({}, "a.txt"))->owner(), owner);
}

TEST(TextStorage, ReplaceAllWithUndo)
{
    RunLoop loop;
    UndoManager undo(&loop);
    undo.setGroupsByEvent(false);
    auto listener = make<Listener>();

    auto empty = text("");
    empty->setFastDelegate(listener.get());
    TYStringFindPattern a("a", "aa");
    EXPECT_FALSE(empty->replaceAllOfPattern(a, nullptr, nullptr, &undo));
    EXPECT_EQ(listener->processed, 0) << "no batch of edits";

    auto storage = text("a b A");
    EXPECT_FALSE(storage->replaceAllOfPattern(a, [](TYTextRange, const std::u16string&) { return false; }, nullptr, &undo));
    EXPECT_EQ(storage->plainString(), "a b A");

    // A replacement that holds the pattern does not loop; case is ignored
    // when asked for.
    TYStringFindPattern anyA("a", "aa", true);
    std::vector<size_t> replacedAt;
    undo.beginUndoGrouping();
    EXPECT_TRUE(storage->replaceAllOfPattern(anyA, nullptr,
                                             [&](TYTextRange r, const std::u16string&) { replacedAt.push_back(r.location); },
                                             &undo));
    undo.endUndoGrouping();
    EXPECT_EQ(storage->plainString(), "aa b aa");
    EXPECT_EQ(replacedAt, (std::vector<size_t>{0, 5}));
    EXPECT_EQ(storage->wordCount(), 3u);

    undo.undo();
    EXPECT_EQ(storage->plainString(), "a b A");
    undo.redo();
    EXPECT_EQ(storage->plainString(), "aa b aa");

    TYTextRange found;
    EXPECT_TRUE(storage->findPattern(anyA, {3, 4}, &found));
    EXPECT_EQ(found, (TYTextRange{5, 1}));
    EXPECT_FALSE(storage->findPattern(anyA, {2, 3}, &found));
}

// Matches the empty string before every character.
class EmptyMatch final : public TYFindPattern {
public:
    explicit EmptyMatch(std::u16string replacement) : replacement_(std::move(replacement)) {}
    bool findInRange(TYTextRange range, const std::u16string&, TYTextRange* found) override
    {
        *found = {range.location, 0};
        return true;
    }
    std::u16string replacementStringForLastFind() override { return replacement_; }

private:
    std::u16string replacement_;
};

TEST(TextStorage, ReplaceAllEndsOnEmptyMatchesAndSelfInsertion)
{
    auto storage = text("abc");
    EmptyMatch dash(u"-");
    EXPECT_TRUE(storage->replaceAllOfPattern(dash, nullptr, nullptr, nullptr));
    EXPECT_EQ(storage->plainString(), "-a-b-c");
    EmptyMatch nothing(u"");
    EXPECT_TRUE(storage->replaceAllOfPattern(nothing, nullptr, nullptr, nullptr));
    EXPECT_EQ(storage->plainString(), "-a-b-c");

    storage->addAttribute("bold", Value(true), {0, 2});
    storage->replaceCharacters({storage->length(), 0}, *storage);
    EXPECT_EQ(storage->plainString(), "-a-b-c-a-b-c");
    EXPECT_EQ(storage->attribute("bold", 7), Value(true));
    EXPECT_EQ(storage->attribute("bold", 8), Value());
}

TEST(TextStorage, AttachmentsComparisonAndBackground)
{
    auto first = make<TYTextAttachment>(VFFileWrapper::regularFile({}, "a"), nullptr);
    auto second = make<TYTextAttachment>(VFFileWrapper::regularFile({}, "b"), nullptr);
    auto storage = make<TYTextStorage>(std::u16string(u"x\uFFFCy\uFFFC"), nullptr);
    storage->addAttribute(TYAttachmentAttributeName, Value(Ref<Object>(first)), {1, 1});
    storage->addAttribute(TYAttachmentAttributeName, Value(Ref<Object>(second)), {3, 1});
    EXPECT_EQ(storage->rangeOfAttachment(*second), (TYTextRange{3, 1}));
    EXPECT_EQ(storage->rangeOfAttachment(*first), (TYTextRange{1, 1}));
    auto absent = make<TYTextAttachment>(nullptr, nullptr);
    EXPECT_EQ(storage->rangeOfAttachment(*absent), (TYTextRange{TYTextNotFound, 0}));

    EXPECT_EQ(text("apple")->localizedCaseInsensitiveCompare(*text("APPLE")), 0);
    EXPECT_EQ(text("apple")->localizedCaseInsensitiveCompare(*text("Banana")), -1);
    EXPECT_EQ(text("b")->localizedCaseInsensitiveCompare(*text("A")), 1);

    const Value red(Ref<Object>(Color::withRed(1, 0, 0)));
    auto half = text("abcd");
    half->addAttribute(TYBackgroundColorAttributeName, red, {0, 2});
    EXPECT_EQ(half->fullRangeBackgroundColor(), nullptr);
    half->addAttribute(TYBackgroundColorAttributeName, Value(Ref<Object>(Color::withRed(1, 0, 0))), {2, 2});
    ASSERT_NE(half->fullRangeBackgroundColor(), nullptr);
    EXPECT_TRUE(half->fullRangeBackgroundColor()->isEqual(*Color::withRed(1, 0, 0)));
    EXPECT_EQ(text("")->fullRangeBackgroundColor(), nullptr);
}

} // namespace
} // namespace zk
