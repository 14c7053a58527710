#pragma once
// A font asked for by name and size, with bold and italic variants made as
// new descriptors; the font itself exists only when the machine has the
// family.

#include "Platform/Text/Font.h"

#include <optional>
#include <string>

namespace zk {

class VAFontDescriptor {
public:
    VAFontDescriptor(std::string name, double size) : name_(std::move(name)), size_(size) {}

    const std::string& name() const { return name_; }
    double size() const { return size_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }

    VAFontDescriptor newFontDescriptorWithBold(bool bold) const
    {
        VAFontDescriptor copy = *this;
        copy.bold_ = bold;
        return copy;
    }
    VAFontDescriptor newFontDescriptorWithItalic(bool italic) const
    {
        VAFontDescriptor copy = *this;
        copy.italic_ = italic;
        return copy;
    }

    // None when the family is not installed or the size is not positive.
    std::optional<Font> font() const
    {
        if (!(size_ > 0) || !Font::isFamilyAvailable(name_))
            return std::nullopt;
        return Font(name_, size_, bold_, italic_);
    }

private:
    std::string name_;
    double size_;
    bool bold_ = false;
    bool italic_ = false;
};

} // namespace zk
