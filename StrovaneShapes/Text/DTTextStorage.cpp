#include "StrovaneShapes/Text/DTTextStorage.h"

#include "Platform/Foundation/Diagnostics.h"

namespace zk {

DTTextStorage::DTTextStorage(std::string_view utf8) : contents_(utf8, TextAttributes()) {}

DTTextStorage::DTTextStorage(std::string_view utf8, const TextAttributes& attributes) : contents_(utf8, attributes) {}

DTTextStorage::DTTextStorage(const AttributedString& string) : contents_(string) {}

DTTextStorage::~DTTextStorage()
{
    fastDelegate_.reset();
}

std::optional<TextAttributes> DTTextStorage::attributesAt(size_t index, AttributedRange* effectiveRange) const
{
    if (index >= length()) {
        ZK_NOT_REACHED("attributes asked beyond the end of a text");
        if (effectiveRange)
            *effectiveRange = {index == size_t(-1) ? size_t(-1) : length(), 0};
        return std::nullopt;
    }
    return contents_.attributesAt(index, effectiveRange);
}

void DTTextStorage::replaceCharacters(AttributedRange range, std::string_view utf8)
{
    if (range.length != 0 && utf8.empty() && range.length == length() && length() > 0)
        zeroLengthAttributes_ = contents_.attributesAt(0);
    bool becomesNonEmpty = length() == 0 && !utf8.empty();
    bool adjustAlignment = false;
    beginEditing();
    contents_.replaceCharacters(range, utf8);
    if (becomesNonEmpty) {
        if (zeroLengthAttributes_) {
            contents_.setAttributes({0, length()}, *zeroLengthAttributes_);
            zeroLengthAttributes_.reset();
        } else if (!synchronizedStorage_) {
            adjustAlignment = true;
        }
    }
    endEditing();
    if (synchronizedStorage_) {
        synchronizedStorage_->beginEditing();
        synchronizedStorage_->replaceCharacters(range, utf8);
        synchronizedStorage_->endEditing();
    }
    if (adjustAlignment)
        if (Ref<DTTextStorageFastDelegate> delegate = fastDelegate())
            delegate->adjustAlignmentInTextStorage(*this, false);
}

void DTTextStorage::setAttributes(const TextAttributes& attributes, AttributedRange range)
{
    if (!synchronizedStorage_) {
        contents_.setAttributes(range, attributes);
        return;
    }
    // The plain outline copy keeps only the face of the font, at 12 points.
    TextAttributes plain;
    plain.font = Font(attributes.font.family(), 12, attributes.font.isBold(), attributes.font.isItalic());
    contents_.setAttributes(range, plain);
}

void DTTextStorage::endEditing()
{
    if (editingCount_ > 0) {
        int32_t was = editingCount_--;
        if (was != 1)
            return;
    }
    if (Ref<DTTextStorageFastDelegate> delegate = fastDelegate())
        delegate->textStorageDidEndEditing();
}

} // namespace zk
