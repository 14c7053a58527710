#pragma once
// How whitespace-only text is treated, per element name.
//
// VFXMLIgnoreWhitespace (the default): the writer indents the children of an
// element whose content is elements only, and the reader drops
// whitespace-only text in elements that also have element children.
// VFXMLPreserveWhitespace: the writer adds no indentation inside the element
// and the reader keeps all of its texts. A text that is an element's only
// child is always kept, so a blank title survives either way.

#include <map>
#include <string>
#include <string_view>

namespace zk {

enum VFXMLWhitespaceBehaviorType : int {
    VFXMLIgnoreWhitespace = 1,
    VFXMLPreserveWhitespace = 2,
};

class VFXMLWhitespaceBehavior {
public:
    VFXMLWhitespaceBehavior() = default;

    void setBehavior(VFXMLWhitespaceBehaviorType behavior, std::string_view forElementName);
    VFXMLWhitespaceBehaviorType behaviorForElementName(std::string_view elementName) const;

    VFXMLWhitespaceBehaviorType defaultBehavior() const { return defaultBehavior_; }
    void setDefaultBehavior(VFXMLWhitespaceBehaviorType behavior) { defaultBehavior_ = behavior; }

private:
    VFXMLWhitespaceBehaviorType defaultBehavior_ = VFXMLIgnoreWhitespace;
    std::map<std::string, VFXMLWhitespaceBehaviorType, std::less<>> behaviors_;
};

} // namespace zk
