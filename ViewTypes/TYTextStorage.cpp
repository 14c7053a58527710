#include "ViewTypes/TYTextStorage.h"

#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Foundation/VFFileWrapper.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace zk {

namespace {

const TYTextStorage::Attributes& emptyAttributes()
{
    static const TYTextStorage::Attributes empty;
    return empty;
}

bool attributeValuesEqual(const Value& a, const Value& b)
{
    if (a.isObject() && b.isObject()) {
        auto* ca = dynamic_cast<Color*>(a.objectValue().get());
        auto* cb = dynamic_cast<Color*>(b.objectValue().get());
        if (ca && cb)
            return ca->isEqual(*cb);
    }
    return a == b;
}

bool attributesEqual(const TYTextStorage::Attributes& a, const TYTextStorage::Attributes& b)
{
    if (a.size() != b.size())
        return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || !attributeValuesEqual(ia->second, ib->second))
            return false;
    }
    return true;
}

// The word breaker shared by every text storage, used under the lock only,
// with the locale it was made for.
struct WordBreaker {
    std::mutex lock;
    std::unique_ptr<icu::BreakIterator> iterator;
    std::string localeName;
};

WordBreaker& wordBreaker()
{
    static auto* breaker = new WordBreaker();
    return *breaker;
}

uint64_t countWords(const std::u16string& text)
{
    WordBreaker& shared = wordBreaker();
    std::lock_guard guard(shared.lock);
    const icu::Locale locale = icu::Locale::getDefault();
    if (!shared.iterator || shared.localeName != locale.getName()) {
        UErrorCode status = U_ZERO_ERROR;
        shared.iterator.reset(icu::BreakIterator::createWordInstance(locale, status));
        if (U_FAILURE(status))
            shared.iterator.reset();
        shared.localeName = locale.getName();
    }
    if (!shared.iterator)
        return 0;
    const icu::UnicodeString string(false, text.data(), int32_t(text.size()));
    shared.iterator->setText(string);
    uint64_t words = 0;
    shared.iterator->first();
    // A segment that ends at a boundary of a word (letters, numbers, kana,
    // ideographs) is a word; spaces and punctuation are not.
    for (int32_t end = shared.iterator->next(); end != icu::BreakIterator::DONE; end = shared.iterator->next()) {
        if (shared.iterator->getRuleStatus() != UBRK_WORD_NONE)
            ++words;
    }
    // Do not leave the breaker pointing at this text.
    shared.iterator->setText(icu::UnicodeString());
    return words;
}

uint64_t countCharacters(const std::u16string& text)
{
    thread_local std::unique_ptr<icu::BreakIterator> characters = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(iterator);
    }();
    if (!characters)
        return text.size();
    const icu::UnicodeString string(false, text.data(), int32_t(text.size()));
    characters->setText(string);
    uint64_t count = 0;
    characters->first();
    while (characters->next() != icu::BreakIterator::DONE)
        ++count;
    characters->setText(icu::UnicodeString());
    return count;
}

TYTextRange clipped(TYTextRange range, size_t length)
{
    const size_t location = std::min(range.location, length);
    return {location, std::min(range.length, length - location)};
}

} // namespace

// --- Attachments

TYTextAttachment::TYTextAttachment(Ref<VFFileWrapper> fileWrapper, Ref<Object> owner)
    : fileWrapper_(std::move(fileWrapper)), owner_(owner.get())
{
}

// --- Find patterns

TYStringFindPattern::TYStringFindPattern(std::string_view find, std::string_view replacement, bool ignoringCase)
    : find_(TYTextStorage::toUTF16(find)), replacement_(TYTextStorage::toUTF16(replacement)), ignoringCase_(ignoringCase)
{
}

bool TYStringFindPattern::findInRange(TYTextRange range, const std::u16string& string, TYTextRange* foundRange)
{
    range = clipped(range, string.size());
    if (find_.empty() || find_.size() > range.length)
        return false;
    auto same = [this](char16_t a, char16_t b) {
        return a == b || (ignoringCase_ && u_foldCase(a, U_FOLD_CASE_DEFAULT) == u_foldCase(b, U_FOLD_CASE_DEFAULT));
    };
    const auto begin = string.begin() + long(range.location);
    const auto end = begin + long(range.length);
    const auto at = std::search(begin, end, find_.begin(), find_.end(), same);
    if (at == end)
        return false;
    if (foundRange)
        *foundRange = {size_t(at - string.begin()), find_.size()};
    return true;
}

// --- Text storage

std::u16string TYTextStorage::toUTF16(std::string_view utf8) { return utf16FromUTF8(utf8); }

TYTextStorage::TYTextStorage(std::string_view string, Ref<VSStyle> baseStyle)
    : TYTextStorage(toUTF16(string), std::move(baseStyle))
{
}

TYTextStorage::TYTextStorage(std::u16string string, Ref<VSStyle> baseStyle)
    : string_(std::move(string)), baseStyle_(std::move(baseStyle))
{
    if (!string_.empty())
        runs_.push_back({string_.size(), {}});
    countWordsAndCharacters();
}

TYTextStorage::TYTextStorage(const TYTextStorage& other, Ref<VSStyle> baseStyle)
    : TYTextStorage(other, {0, other.length()}, std::move(baseStyle))
{
}

TYTextStorage::TYTextStorage(const TYTextStorage& other, TYTextRange range, Ref<VSStyle> baseStyle)
    : baseStyle_(std::move(baseStyle))
{
    range = clipped(range, other.length());
    string_ = other.string_.substr(range.location, range.length);
    size_t start = 0;
    for (const Run& run : other.runs_) {
        const size_t from = std::max(start, range.location);
        const size_t to = std::min(start + run.length, range.end());
        if (from < to)
            runs_.push_back({to - from, run.attributes});
        start += run.length;
    }
    mergeRuns();
    countWordsAndCharacters();
}

TYTextStorage::~TYTextStorage() = default;

std::string TYTextStorage::plainString() const { return utf8FromUTF16(string_); }

size_t TYTextStorage::runIndexAt(size_t index, size_t* runStart) const
{
    size_t start = 0;
    for (size_t r = 0; r < runs_.size(); ++r) {
        if (index < start + runs_[r].length) {
            if (runStart)
                *runStart = start;
            return r;
        }
        start += runs_[r].length;
    }
    return TYTextNotFound;
}

void TYTextStorage::splitRunAt(size_t index)
{
    size_t start = 0;
    const size_t r = runIndexAt(index, &start);
    if (r == TYTextNotFound || start == index)
        return;
    Run tail{runs_[r].length - (index - start), runs_[r].attributes};
    runs_[r].length = index - start;
    runs_.insert(runs_.begin() + long(r) + 1, std::move(tail));
}

void TYTextStorage::mergeRuns()
{
    std::vector<Run> merged;
    for (Run& run : runs_) {
        if (run.length == 0)
            continue;
        if (!merged.empty() && attributesEqual(merged.back().attributes, run.attributes))
            merged.back().length += run.length;
        else
            merged.push_back(std::move(run));
    }
    runs_ = std::move(merged);
}

const TYTextStorage::Attributes& TYTextStorage::attributesAtIndex(size_t index, TYTextRange* effectiveRange) const
{
    size_t start = 0;
    const size_t r = runIndexAt(index, &start);
    if (r == TYTextNotFound) {
        if (effectiveRange)
            *effectiveRange = {TYTextNotFound, 0};
        return emptyAttributes();
    }
    if (effectiveRange)
        *effectiveRange = {start, runs_[r].length};
    return runs_[r].attributes;
}

Value TYTextStorage::attribute(const std::string& name, size_t index, TYTextRange* longestEffectiveRange,
                               TYTextRange inRange) const
{
    inRange = clipped(inRange, length());
    size_t start = 0;
    const size_t r = runIndexAt(index, &start);
    if (r == TYTextNotFound) {
        if (longestEffectiveRange)
            *longestEffectiveRange = {TYTextNotFound, 0};
        return {};
    }
    auto valueIn = [&name](const Run& run) {
        auto it = run.attributes.find(name);
        return it == run.attributes.end() ? Value() : it->second;
    };
    const Value value = valueIn(runs_[r]);
    if (longestEffectiveRange) {
        size_t from = start, to = start + runs_[r].length;
        for (size_t b = r; b-- > 0 && from > inRange.location && attributeValuesEqual(valueIn(runs_[b]), value);)
            from -= runs_[b].length;
        for (size_t a = r + 1; a < runs_.size() && to < inRange.end() && attributeValuesEqual(valueIn(runs_[a]), value); ++a)
            to += runs_[a].length;
        from = std::max(from, inRange.location);
        to = std::min(to, inRange.end());
        *longestEffectiveRange = {from, to > from ? to - from : 0};
    }
    return value;
}

void TYTextStorage::addAttribute(const std::string& name, Value value, TYTextRange range)
{
    range = clipped(range, length());
    if (range.length == 0)
        return;
    splitRunAt(range.location);
    splitRunAt(range.end());
    size_t start = 0;
    for (Run& run : runs_) {
        if (start >= range.location && start < range.end())
            run.attributes[name] = value;
        start += run.length;
    }
    mergeRuns();
    edited(TYTextStorageEditedAttributes, range, 0);
}

void TYTextStorage::removeAttribute(const std::string& name, TYTextRange range)
{
    range = clipped(range, length());
    if (range.length == 0)
        return;
    splitRunAt(range.location);
    splitRunAt(range.end());
    size_t start = 0;
    for (Run& run : runs_) {
        if (start >= range.location && start < range.end())
            run.attributes.erase(name);
        start += run.length;
    }
    mergeRuns();
    edited(TYTextStorageEditedAttributes, range, 0);
}

void TYTextStorage::beginEditing() { ++editingDepth_; }

void TYTextStorage::endEditing()
{
    if (editingDepth_ == 0)
        return;
    if (--editingDepth_ == 0 && editedMask_ != 0)
        processEditing();
}

void TYTextStorage::replaceCharacters(TYTextRange range, std::u16string_view string)
{
    range = clipped(range, length());
    // The new text takes the attributes of the first replaced character, or
    // of the character before.
    Attributes attributes;
    if (range.location < length())
        attributes = attributesAtIndex(range.location);
    else if (range.location > 0)
        attributes = attributesAtIndex(range.location - 1);
    splitRunAt(range.location);
    splitRunAt(range.end());
    // Runs before the range, the new text, runs after it.
    std::vector<Run> kept;
    size_t start = 0;
    bool inserted = false;
    for (Run& run : runs_) {
        const size_t runStart = start;
        start += run.length;
        if (runStart >= range.location && !inserted) {
            if (!string.empty())
                kept.push_back(Run{string.size(), attributes});
            inserted = true;
        }
        if (runStart >= range.location && runStart < range.end())
            continue;
        kept.push_back(std::move(run));
    }
    if (!inserted && !string.empty())
        kept.push_back(Run{string.size(), std::move(attributes)});
    runs_ = std::move(kept);
    mergeRuns();
    string_.replace(range.location, range.length, string);
    edited(TYTextStorageEditedCharacters | TYTextStorageEditedAttributes, {range.location, string.size()},
           long(string.size()) - long(range.length));
}

void TYTextStorage::replaceCharacters(TYTextRange range, const TYTextStorage& attributedString)
{
    if (&attributedString == this) {
        replaceCharacters(range, *copy());
        return;
    }
    beginEditing();
    range = clipped(range, length());
    replaceCharacters(range, std::u16string_view(attributedString.string_));
    size_t start = range.location;
    for (const Run& source : attributedString.runs_) {
        splitRunAt(start);
        splitRunAt(start + source.length);
        size_t at = 0;
        for (Run& run : runs_) {
            if (at >= start && at < start + source.length)
                run.attributes = source.attributes;
            at += run.length;
        }
        start += source.length;
    }
    mergeRuns();
    endEditing();
}

void TYTextStorage::edited(unsigned editMask, TYTextRange, long)
{
    if (editMask & TYTextStorageEditedCharacters)
        countWordsAndCharacters();
    editedMask_ |= editMask;
    if (editingDepth_ == 0)
        processEditing();
}

void TYTextStorage::processEditing()
{
    editedMask_ = 0;
    auto [object, delegate] = fastDelegate_.lock();
    if (delegate)
        delegate->fastDelegateTextStorageDidProcessEditing(*this);
}

void TYTextStorage::countWordsAndCharacters()
{
    wordCount_ = countWords(string_);
    characterCount_ = countCharacters(string_);
}

Ref<Object> TYTextStorage::attachmentOwnerAllowingNil() const
{
    auto [object, delegate] = fastDelegate_.lock();
    if (delegate) {
        if (Ref<Object> owner = delegate->textStorageAttachmentOwner(const_cast<TYTextStorage&>(*this)))
            return owner;
    }
    return attachmentOwner();
}

Ref<TYTextAttachment> TYTextStorage::attachmentWithFileWrapper(Ref<VFFileWrapper> fileWrapper) const
{
    return make<TYTextAttachment>(std::move(fileWrapper), attachmentOwnerAllowingNil());
}

TYTextRange TYTextStorage::rangeOfAttachment(const TYTextAttachment& attachment) const
{
    for (size_t at = string_.find(TYAttachmentCharacter); at != std::u16string::npos;
         at = string_.find(TYAttachmentCharacter, at + 1)) {
        const Value held = attribute(TYAttachmentAttributeName, at);
        if (held.isObject() && held.objectValue().get() == &attachment)
            return {at, 1};
    }
    return {TYTextNotFound, 0};
}

bool TYTextStorage::findPattern(TYFindPattern& pattern, TYTextRange* foundRange)
{
    return pattern.findInRange({0, length()}, string_, foundRange);
}

bool TYTextStorage::findPattern(TYFindPattern& pattern, TYTextRange inRange, TYTextRange* foundRange)
{
    return pattern.findInRange(clipped(inRange, length()), string_, foundRange);
}

bool TYTextStorage::replaceAllOfPattern(TYFindPattern& pattern, const ReplaceCallback& willReplace,
                                        const std::function<void(TYTextRange, const std::u16string&)>& didReplace,
                                        UndoManager* undoManager)
{
    if (string_.empty())
        return false;
    bool replaced = false;
    size_t position = 0;
    while (position < length()) {
        TYTextRange found;
        if (!pattern.findInRange({position, length() - position}, string_, &found))
            break;
        const std::u16string replacement = pattern.replacementStringForLastFind();
        if (!willReplace || willReplace(found, replacement)) {
            if (!replaced) {
                beginEditing();
                replaced = true;
            }
            replaceCharacters(found, std::u16string_view(replacement), undoManager);
            if (didReplace)
                didReplace(found, replacement);
            // An empty match moves on by one more, so that the search ends.
            position = found.location + replacement.size() + (found.length == 0 ? 1 : 0);
        } else {
            // A declined match: go on past it, so that the search ends.
            position = found.location + std::max<size_t>(found.length, 1);
        }
    }
    if (replaced)
        endEditing();
    return replaced;
}

void TYTextStorage::replaceCharacters(TYTextRange range, std::u16string_view string, UndoManager* undoManager)
{
    range = clipped(range, length());
    std::u16string previous = string_.substr(range.location, range.length);
    replaceCharacters(range, string);
    if (undoManager) {
        const TYTextRange inverse{range.location, string.size()};
        Ref<TYTextStorage> self(this);
        undoManager->registerUndo(self, [self, inverse, previous = std::move(previous), undoManager] {
            self->replaceCharacters(inverse, std::u16string_view(previous), undoManager);
        });
    }
}

int TYTextStorage::localizedCaseInsensitiveCompare(const TYTextStorage& other) const
{
    UErrorCode status = U_ZERO_ERROR;
    // The POSIX locale's collation orders by code point; texts sort by the
    // root collation there.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX")
        locale = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    const icu::UnicodeString a(false, string_.data(), int32_t(string_.size()));
    const icu::UnicodeString b(false, other.string_.data(), int32_t(other.string_.size()));
    if (U_FAILURE(status) || !collator) {
        icu::UnicodeString fa(a), fb(b);
        const int8_t order = fa.foldCase().compare(fb.foldCase());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Secondary strength: letters and accents count, case does not.
    collator->setStrength(icu::Collator::SECONDARY);
    const UCollationResult order = collator->compare(a, b, status);
    return order == UCOL_LESS ? -1 : (order == UCOL_GREATER ? 1 : 0);
}

Ref<Color> TYTextStorage::fullRangeBackgroundColor() const
{
    if (string_.empty())
        return nullptr;
    TYTextRange range;
    const Value value = attribute(TYBackgroundColorAttributeName, 0, &range, {0, length()});
    if (range != TYTextRange{0, length()} || !value.isObject())
        return nullptr;
    return Ref<Color>(dynamic_cast<Color*>(value.objectValue().get()));
}

} // namespace zk
