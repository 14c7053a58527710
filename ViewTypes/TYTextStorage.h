#pragma once
// The styled text of an outline cell, a column header or a page header:
// UTF-16 text in runs of attributes over a base style, with attachments,
// and a word count and a character count kept current on every edit.
//
// Lengths, ranges and indexes count UTF-16 code units. Attributes are plain
// values by name (TYBackgroundColorAttributeName holds a Color,
// TYAttachmentAttributeName a TYTextAttachment); measuring and drawing the
// text belong to the window layer.
//
// Edits: replaceCharacters() and the attribute setters report themselves
// through edited(); inside a beginEditing()/endEditing() bracket the edits
// are processed together at the outermost endEditing(), otherwise at once.
// Processing tells the fast delegate.
//
// Words are counted by the locale's word rules on one process-wide serial
// queue (a lock), sharing one word breaker that is remade only when the
// locale changes; characters are user-perceived characters (a letter with
// combining marks, or an emoji sequence, counts once).

#include "DataTypes/TYFrameworkExtensions.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Style/Color.h"
#include "Platform/Style/VSStyle.h"
#include "Platform/Style/VSStyleListener.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class TYTextStorage;
class UndoManager;
class VFFileWrapper;

inline constexpr size_t TYTextNotFound = size_t(INT64_MAX);

// A range of UTF-16 code units.
struct TYTextRange {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    friend bool operator==(const TYTextRange&, const TYTextRange&) = default;
};

inline constexpr const char* TYBackgroundColorAttributeName = "backgroundColor";
inline constexpr const char* TYAttachmentAttributeName = "attachment";
// The character that carries an attachment.
inline constexpr char16_t TYAttachmentCharacter = u'\uFFFC';

enum TYTextStorageEditActions : unsigned {
    TYTextStorageEditedAttributes = 1,
    TYTextStorageEditedCharacters = 2,
};

// A file embedded in text, owned by the object its owner names.
class TYTextAttachment : public Object {
public:
    TYTextAttachment(Ref<VFFileWrapper> fileWrapper, Ref<Object> owner);
    const Ref<VFFileWrapper>& fileWrapper() const { return fileWrapper_; }
    Ref<Object> owner() const { return owner_.lock(); }

private:
    Ref<VFFileWrapper> fileWrapper_;
    Weak<Object> owner_;
};

class TYTextStorageFastDelegate {
public:
    virtual void fastDelegateTextStorageDidProcessEditing(TYTextStorage& textStorage) = 0;
    // The owner of the storage's attachments; null lets the storage answer.
    virtual Ref<Object> textStorageAttachmentOwner(TYTextStorage&) { return nullptr; }

protected:
    ~TYTextStorageFastDelegate() = default;
};

// A search over text: finds a match in a range and says what replaces the
// last match found.
class TYFindPattern {
public:
    virtual ~TYFindPattern() = default;
    virtual bool findInRange(TYTextRange range, const std::u16string& string, TYTextRange* foundRange) = 0;
    virtual std::u16string replacementStringForLastFind() = 0;
};

// A literal search, optionally ignoring case (simple case folding).
class TYStringFindPattern final : public TYFindPattern {
public:
    TYStringFindPattern(std::string_view find, std::string_view replacement, bool ignoringCase = false);
    bool findInRange(TYTextRange range, const std::u16string& string, TYTextRange* foundRange) override;
    std::u16string replacementStringForLastFind() override { return replacement_; }

private:
    std::u16string find_;
    std::u16string replacement_;
    bool ignoringCase_;
};

class TYTextStorage : public Object, public TYAttributedStringValue {
public:
    using Attributes = ValueDictionary;

    TYTextStorage(std::string_view string, Ref<VSStyle> baseStyle);
    TYTextStorage(std::u16string string, Ref<VSStyle> baseStyle);
    // A copy of another storage's text and runs, whole or in part.
    TYTextStorage(const TYTextStorage& other, Ref<VSStyle> baseStyle);
    TYTextStorage(const TYTextStorage& other, TYTextRange range, Ref<VSStyle> baseStyle);
    ~TYTextStorage() override;
    TYTextStorage(const TYTextStorage&) = delete;
    TYTextStorage& operator=(const TYTextStorage&) = delete;

    // A copy with the same base style.
    Ref<TYTextStorage> copy() const { return make<TYTextStorage>(*this, baseStyle_); }

    const std::u16string& string() const { return string_; }
    std::string plainString() const override;
    size_t length() const { return string_.size(); }
    const Ref<VSStyle>& baseStyle() const { return baseStyle_; }
    void setBaseStyle(Ref<VSStyle> baseStyle) { baseStyle_ = std::move(baseStyle); }

    // --- Attributes
    // The attributes at an index and the range of the run holding it.
    const Attributes& attributesAtIndex(size_t index, TYTextRange* effectiveRange = nullptr) const;
    // One attribute at an index (null when absent), with the longest range
    // around the index, within `inRange`, over which it has an equal value.
    Value attribute(const std::string& name, size_t index, TYTextRange* longestEffectiveRange = nullptr,
                    TYTextRange inRange = {0, TYTextNotFound}) const;
    void addAttribute(const std::string& name, Value value, TYTextRange range);
    void removeAttribute(const std::string& name, TYTextRange range);

    // --- Editing
    void beginEditing();
    void endEditing();
    // Replaces the range (clipped to the text); the new characters take the
    // attributes of the first replaced character, or of the one before.
    void replaceCharacters(TYTextRange range, std::u16string_view string);
    void replaceCharacters(TYTextRange range, std::string_view utf8) { replaceCharacters(range, std::u16string_view(toUTF16(utf8))); }
    // Inserts attributed text.
    void replaceCharacters(TYTextRange range, const TYTextStorage& attributedString);
    // Records an edit; a character edit recounts words and characters first.
    void edited(unsigned editMask, TYTextRange range, long changeInLength);
    // Tells the fast delegate that the pending edits were processed.
    virtual void processEditing();
    unsigned editedMask() const { return editedMask_; }

    // --- Fast delegate (held weakly)
    template <class T>
        requires std::derived_from<T, Object> && std::derived_from<T, TYTextStorageFastDelegate>
    void setFastDelegate(T* delegate)
    {
        fastDelegate_ = delegate ? WeakInterface<TYTextStorageFastDelegate>(delegate) : WeakInterface<TYTextStorageFastDelegate>();
    }
    void setFastDelegate(std::nullptr_t) { fastDelegate_ = {}; }
    bool hasFastDelegate(const Object* object) const { return fastDelegate_.refersTo(object); }

    // --- Attachments
    // The delegate's answer when it gives one, else the storage's own owner.
    Ref<Object> attachmentOwnerAllowingNil() const;
    Ref<Object> attachmentOwner() const { return attachmentOwner_.lock(); }
    void setAttachmentOwner(Object* owner) { attachmentOwner_ = owner; }
    Ref<TYTextAttachment> attachmentWithFileWrapper(Ref<VFFileWrapper> fileWrapper) const;
    // The range of the attachment character that carries this very
    // attachment; {TYTextNotFound, 0} when none does.
    TYTextRange rangeOfAttachment(const TYTextAttachment& attachment) const;

    // --- Counts
    uint64_t wordCount() const { return wordCount_; }
    void setWordCount(uint64_t count) { wordCount_ = count; }
    uint64_t characterCount() const { return characterCount_; }
    void setCharacterCount(uint64_t count) { characterCount_ = count; }

    // --- Find and replace
    bool findPattern(TYFindPattern& pattern, TYTextRange* foundRange);
    bool findPattern(TYFindPattern& pattern, TYTextRange inRange, TYTextRange* foundRange);
    // Replaces every match, from the start; the callbacks hear each match
    // and its replacement, and `willReplace` may decline one. One undo step
    // per replaced match is registered when an undo manager is given.
    using ReplaceCallback = std::function<bool(TYTextRange, const std::u16string&)>;
    bool replaceAllOfPattern(TYFindPattern& pattern, const ReplaceCallback& willReplace,
                             const std::function<void(TYTextRange, const std::u16string&)>& didReplace,
                             UndoManager* undoManager);
    // Replaces and registers the inverse replacement (itself undoable).
    void replaceCharacters(TYTextRange range, std::u16string_view string, UndoManager* undoManager);

    // The localized, case-insensitive order of the two plain strings: -1, 0
    // or 1.
    int localizedCaseInsensitiveCompare(const TYTextStorage& other) const;

    // The background colour when one value of it covers the whole text;
    // null for an empty text or when it changes or stops somewhere.
    Ref<Color> fullRangeBackgroundColor() const;

    static std::u16string toUTF16(std::string_view utf8);

private:
    struct Run {
        size_t length;
        Attributes attributes;
    };
    size_t runIndexAt(size_t index, size_t* runStart) const;
    void splitRunAt(size_t index);
    void mergeRuns();
    void countWordsAndCharacters();

    std::u16string string_;
    std::vector<Run> runs_;  // lengths sum to the text's length
    Ref<VSStyle> baseStyle_;
    WeakInterface<TYTextStorageFastDelegate> fastDelegate_;
    Weak<Object> attachmentOwner_;
    uint64_t wordCount_ = 0;
    uint64_t characterCount_ = 0;
    int editingDepth_ = 0;
    unsigned editedMask_ = 0;
};

} // namespace zk
