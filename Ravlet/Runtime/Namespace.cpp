#include "Ravlet/Runtime/Namespace.h"

#include "Platform/Foundation/Diagnostics.h"

namespace zk::Ravlet {

namespace {

std::optional<std::vector<std::string>> split(std::string_view name)
{
    std::vector<std::string> components;
    size_t start = 0;
    for (;;) {
        size_t dot = name.find('.', start);
        std::string_view component = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!Namespace::isValidComponent(component))
            return std::nullopt;
        components.emplace_back(component);
        if (dot == std::string_view::npos)
            return components;
        start = dot + 1;
    }
}

} // namespace

Namespace::Namespace(std::string_view name)
{
    std::optional<std::vector<std::string>> components = split(name);
    ZK_ASSERT(components, "\"" + std::string(name) + "\" is not a valid constructor name");
    stringRepresentation_ = std::string(name);
    components_ = std::move(*components);
}

Namespace::Namespace(Unchecked, std::string name, std::vector<std::string> components)
    : stringRepresentation_(std::move(name)), components_(std::move(components))
{
}

std::optional<Namespace> Namespace::parse(std::string_view name)
{
    std::optional<std::vector<std::string>> components = split(name);
    if (!components)
        return std::nullopt;
    return Namespace(Unchecked{}, std::string(name), std::move(*components));
}

bool Namespace::isValidComponent(std::string_view component)
{
    if (component.empty() || (component[0] >= '0' && component[0] <= '9'))
        return false;
    for (char c : component) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '$')
            return false;
    }
    return true;
}

std::optional<Namespace> Namespace::parent() const
{
    if (components_.size() < 2)
        return std::nullopt;
    std::vector<std::string> parentComponents(components_.begin(), components_.end() - 1);
    size_t dot = stringRepresentation_.rfind('.');
    return Namespace(Unchecked{}, stringRepresentation_.substr(0, dot), std::move(parentComponents));
}

} // namespace zk::Ravlet
