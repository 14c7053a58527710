#pragma once
// A dotted constructor name ("Color", "FileWrapper.Type"): the whole name
// and its components. The constructor of a dotted name is published as a
// property of the constructor named by its parent.

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::Ravlet {

class Namespace {
public:
    // Splits at "."; stops the program when a component is not a valid name.
    explicit Namespace(std::string_view name);
    // A name when every component is valid, else none.
    static std::optional<Namespace> parse(std::string_view name);
    // An identifier as scripts write one: letters, digits, "_" and "$", not
    // starting with a digit, not empty.
    static bool isValidComponent(std::string_view component);

    const std::string& stringRepresentation() const { return stringRepresentation_; }
    const std::vector<std::string>& components() const { return components_; }
    const std::string& lastComponent() const { return components_.back(); }
    // All components but the last; none for a single component.
    std::optional<Namespace> parent() const;

    // Equality and order are those of the whole name.
    bool operator==(const Namespace& other) const { return stringRepresentation_ == other.stringRepresentation_; }
    std::strong_ordering operator<=>(const Namespace& other) const
    {
        return stringRepresentation_.compare(other.stringRepresentation_) <=> 0;
    }

private:
    struct Unchecked {};
    Namespace(Unchecked, std::string name, std::vector<std::string> components);

    std::string stringRepresentation_;
    std::vector<std::string> components_;
};

} // namespace zk::Ravlet

template <>
struct std::hash<zk::Ravlet::Namespace> {
    size_t operator()(const zk::Ravlet::Namespace& name) const noexcept
    {
        return std::hash<std::string>()(name.stringRepresentation());
    }
};
