#pragma once
// The text of a note: a plain UTF-8 string with the base style it is shown
// in, and the editing notices its delegate (the model object that owns the
// note) turns into change announcements. It carries no runs of attributes
// yet; the rich-text layer of the views extends it.
//
// Lengths and ranges count UTF-16 code units, as the text views do.
//
// Notices: before beginEditing() and before every replaceCharactersInRange()
// the delegate hears willBeginEditing(); once an edit is processed (at once
// outside a beginEditing()/endEditing() bracket, at the outermost
// endEditing() inside one) it hears textStorage(..., didProcessEditing,
// range, changeInLength) with the range of the edited text as it is now.
//
// A text storage also stands for an attributed string in key-value values
// (ZKValueClass::AttributedString). Main thread only.

#include "Model/Plan/ZKTextStorageDelegate.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Style/VSStyle.h"
#include "Platform/Style/VSStyleListener.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zk {

class ZKTextStorage : public Object {
public:
    ZKTextStorage(std::string string, Ref<VSStyle> baseStyle);
    // A copy of the text of an attributed string.
    ZKTextStorage(const ZKTextStorage& attributedString, Ref<VSStyle> baseStyle);
    ~ZKTextStorage() override;

    const std::string& string() const { return string_; }
    // In UTF-16 code units.
    size_t length() const { return length_; }
    const Ref<VSStyle>& baseStyle() const { return baseStyle_; }

    // The delegate is held weakly.
    template <class T>
        requires std::derived_from<T, Object> && std::derived_from<T, ZKTextStorageDelegate>
    void setDelegate(T* delegate)
    {
        delegate_ = delegate ? WeakInterface<ZKTextStorageDelegate>(delegate) : WeakInterface<ZKTextStorageDelegate>();
    }
    void setDelegate(std::nullptr_t) { delegate_ = {}; }
    bool hasDelegate(const Object* object) const { return delegate_.refersTo(object); }

    void beginEditing();
    void endEditing();
    // Replaces the characters of `range` (clipped to the text) by `withString`.
    void replaceCharactersInRange(TextRange range, std::string_view withString);
    void setString(std::string_view string) { replaceCharactersInRange({0, length_}, string); }

private:
    void sendWillBeginEditing();
    void processEditing();

    std::string string_;
    size_t length_ = 0;
    Ref<VSStyle> baseStyle_;
    WeakInterface<ZKTextStorageDelegate> delegate_;
    int editingDepth_ = 0;
    bool hasPendingEdit_ = false;
    TextRange pendingRange_;
    long pendingChange_ = 0;
};

// UTF-16 code units of a UTF-8 text.
size_t utf16Length(std::string_view text);

} // namespace zk
