#include "Model/Plan/ZKTextStorage.h"

#include "Platform/Foundation/VFCharacterSet.h"

#include <algorithm>

namespace zk {

size_t utf16Length(std::string_view text)
{
    size_t units = 0;
    for (size_t i = 0; i < text.size();)
        units += decodeUTF8(text, i) > 0xFFFF ? 2 : 1;
    return units;
}

namespace {

// The byte offset of a UTF-16 offset; a code unit inside a surrogate pair
// rounds up to the end of its character.
size_t byteOffset(std::string_view text, size_t utf16Offset)
{
    size_t units = 0;
    size_t i = 0;
    while (i < text.size() && units < utf16Offset)
        units += decodeUTF8(text, i) > 0xFFFF ? 2 : 1;
    return i;
}

} // namespace

ZKTextStorage::ZKTextStorage(std::string string, Ref<VSStyle> baseStyle)
    : string_(std::move(string)), length_(utf16Length(string_)), baseStyle_(std::move(baseStyle))
{
}

ZKTextStorage::ZKTextStorage(const ZKTextStorage& attributedString, Ref<VSStyle> baseStyle)
    : Object(), string_(attributedString.string_), length_(attributedString.length_), baseStyle_(std::move(baseStyle))
{
}

ZKTextStorage::~ZKTextStorage() = default;

void ZKTextStorage::sendWillBeginEditing()
{
    auto [object, delegate] = delegate_.lock();
    if (delegate)
        delegate->willBeginEditing(*this);
}

void ZKTextStorage::beginEditing()
{
    sendWillBeginEditing();
    ++editingDepth_;
}

void ZKTextStorage::endEditing()
{
    if (editingDepth_ == 0)
        return;
    if (--editingDepth_ == 0 && hasPendingEdit_)
        processEditing();
}

void ZKTextStorage::replaceCharactersInRange(TextRange range, std::string_view withString)
{
    sendWillBeginEditing();
    const size_t location = std::min(range.location, length_);
    const size_t length = std::min(range.length, length_ - location);
    const size_t from = byteOffset(string_, location);
    const size_t to = from + byteOffset(std::string_view(string_).substr(from), length);
    const size_t insertedLength = utf16Length(withString);
    string_.replace(from, to - from, withString);
    length_ = length_ - length + insertedLength;

    const long change = long(insertedLength) - long(length);
    if (!hasPendingEdit_) {
        pendingRange_ = {location, insertedLength};
        pendingChange_ = change;
        hasPendingEdit_ = true;
    } else {
        // The union of the earlier edited range (shifted by this edit when
        // it lies behind it) and this one, in the text as it is now.
        size_t start = std::min(pendingRange_.location, location);
        size_t end = pendingRange_.location + pendingRange_.length;
        if (end > location + length)
            end = size_t(long(end) + change);
        else if (end > location)
            end = location + insertedLength;
        end = std::max(end, location + insertedLength);
        pendingRange_ = {start, end - start};
        pendingChange_ += change;
    }
    if (editingDepth_ == 0)
        processEditing();
}

void ZKTextStorage::processEditing()
{
    const TextRange range = pendingRange_;
    const long change = pendingChange_;
    hasPendingEdit_ = false;
    pendingRange_ = {};
    pendingChange_ = 0;
    auto [object, delegate] = delegate_.lock();
    if (delegate)
        delegate->textStorage(*this, TextStorageEditedCharacters, range, change);
}

} // namespace zk
