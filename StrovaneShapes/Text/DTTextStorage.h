#pragma once
// The text storage behind the text of a diagram graphic: characters with
// attributes, plus what the text area relies on: one owner told when an
// editing transaction ends, the attributes of text deleted entirely given
// to the next text typed, a request to impose the owner's alignment when
// text is typed into a storage that was empty, and an optional second
// storage that mirrors every character edit (the plain outline copy).

#include "Platform/Foundation/Object.h"
#include "Platform/Text/AttributedString.h"

#include <optional>
#include <string_view>

namespace zk {

class DTTextStorage;

class DTTextStorageFastDelegate : public Object {
public:
    // The outermost editing transaction of the storage has ended.
    virtual void textStorageDidEndEditing() = 0;
    virtual void adjustAlignmentInTextStorage(DTTextStorage& storage, bool onlyIfMissing) = 0;
};

class DTTextStorage final : public Object {
public:
    DTTextStorage() = default;
    explicit DTTextStorage(std::string_view utf8);
    DTTextStorage(std::string_view utf8, const TextAttributes& attributes);
    explicit DTTextStorage(const AttributedString& string);
    ~DTTextStorage() override;

    // A copy without delegate, synchronized storage or remembered attributes.
    Ref<DTTextStorage> copy() const { return make<DTTextStorage>(contents_); }

    const AttributedString& attributedString() const { return contents_; }
    const std::u16string& string() const { return contents_.string(); }
    std::string utf8() const { return contents_.utf8(); }
    size_t length() const { return contents_.length(); }

    // The attributes at the index; none (and a diagnostic) at or beyond the
    // end, with the effective range (length, 0).
    std::optional<TextAttributes> attributesAt(size_t index, AttributedRange* effectiveRange = nullptr) const;

    void replaceCharacters(AttributedRange range, std::string_view utf8);
    void setAttributes(const TextAttributes& attributes, AttributedRange range);
    // Replaces everything directly: nothing mirrored, remembered or adjusted.
    void setAttributedString(const AttributedString& string) { contents_ = string; }
    void setString(std::string_view utf8) { replaceCharacters({0, length()}, utf8); }

    void beginEditing() { ++editingCount_; }
    void endEditing();

    Ref<DTTextStorageFastDelegate> fastDelegate() const { return fastDelegate_.lock(); }
    void setFastDelegate(DTTextStorageFastDelegate* delegate) { fastDelegate_ = Weak<DTTextStorageFastDelegate>(delegate); }
    const Ref<DTTextStorage>& synchronizedStorage() const { return synchronizedStorage_; }
    void setSynchronizedStorage(Ref<DTTextStorage> storage) { synchronizedStorage_ = std::move(storage); }
    bool ignoreFontSetChanged() const { return ignoreFontSetChanged_; }
    void setIgnoreFontSetChanged(bool flag) { ignoreFontSetChanged_ = flag; }
    const std::optional<TextAttributes>& zeroLengthAttributes() const { return zeroLengthAttributes_; }

private:
    AttributedString contents_;
    Weak<DTTextStorageFastDelegate> fastDelegate_;
    std::optional<TextAttributes> zeroLengthAttributes_;
    int32_t editingCount_ = 0;
    bool ignoreFontSetChanged_ = false;
    Ref<DTTextStorage> synchronizedStorage_;
};

} // namespace zk
