#pragma once
// What the owner of a note hears from its text storage (ZKTextStorage.h),
// and the range type of those notices. Kept apart from the storage so that
// the objects' base class can be a delegate without pulling in styles.

#include <cstddef>

namespace zk {

class ZKTextStorage;

// A range of UTF-16 code units.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// Flags of textStorage(..., didProcessEditing, ...).
enum TextStorageEditActions : unsigned {
    TextStorageEditedAttributes = 1,
    TextStorageEditedCharacters = 2,
};

class ZKTextStorageDelegate {
public:
    virtual void willBeginEditing(ZKTextStorage& textStorage) = 0;
    virtual void textStorage(ZKTextStorage& textStorage, unsigned didProcessEditing, TextRange range,
                             long changeInLength) = 0;

protected:
    ~ZKTextStorageDelegate() = default;
};

} // namespace zk
