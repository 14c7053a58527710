#pragma once
// The attribute of one custom data key of the items (a column the user
// defined). Its identifier and key path are both the key; the items map such
// keys to their user data when the key is no property of theirs.

#include "Model/Plan/ZKProjectItemAttribute.h"

namespace zk {

class ZKUserDataProjectItemAttribute final : public ZKProjectItemAttribute {
public:
    explicit ZKUserDataProjectItemAttribute(std::string key);

    // The key itself: the user named it, so it is not translated.
    std::string localizedLabel() const override { return identifier(); }

protected:
    // Reads the key as one key: a name the user chose may contain "." or
    // begin with "@", which must not be taken for a path or an operator.
    Value valueForProjectItem(const ZKProjectItem& item) const override;
};

} // namespace zk
