#pragma once
// A style the user names and applies to items (it is then one of their
// inherited named styles). It lives in its context's named-style list and
// has a name and an identifier unique in that context.

#include "Platform/Style/VSStyle.h"

namespace zk {

class VSNamedStyle final : public VSStyle {
public:
    VSNamedStyle(VSStyleContext* context, std::string name, std::string identifier);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& identifier() const { return identifier_; }

private:
    std::string name_;
    std::string identifier_;
};

} // namespace zk
