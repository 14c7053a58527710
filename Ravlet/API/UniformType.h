#pragma once
// Uniform type identifiers: reverse-DNS names of kinds of files
// ("public.jpeg"), with the display names, filename extensions and parent
// types of the ones this program knows. A type conforms to itself and to
// every type above it; an identifier we do not know conforms only to itself.
//
// The known types are the built-in table plus the ones the host program
// declares at start-up (its own document types).

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zk::Ravlet {

class UTI {
public:
    explicit UTI(std::string identifier) : identifier_(std::move(identifier)) {}

    // The known type whose extensions include `extension` (compared without
    // regard to ASCII case), else "public.data".
    static UTI forPathExtension(std::string_view extension);

    static UTI zip() { return UTI("public.zip-archive"); }
    static UTI directory() { return UTI("public.directory"); }

    const std::string& identifier() const { return identifier_; }
    // The known type's name ("JPEG image"), else the identifier itself.
    std::string displayName() const;
    // The known type's extensions, preferred first; none for others.
    std::vector<std::string> pathExtensions() const;
    bool conformsTo(const UTI& other) const;
    bool conformsToAny(const std::vector<UTI>& types) const;

    struct Declaration {
        std::string identifier;
        std::string displayName;
        std::vector<std::string> extensions;  // preferred first
        std::vector<std::string> parents;
    };
    // Adds a type to the known ones, for the rest of the process. Refused
    // (false) for an identifier already known or a parent that is not, so
    // that the parent chains stay acyclic. Safe from any thread.
    static bool declare(Declaration declaration);

    friend bool operator==(const UTI& a, const UTI& b) { return a.identifier_ == b.identifier_; }

private:
    std::string identifier_;
};

// A test of path extensions (without the dot, any ASCII case): true for the
// extensions of known package types (folders shown as one file) and for the
// additional ones.
std::function<bool(std::string_view)> VFIsPackageWithKnownPackageExtensions(std::set<std::string> additional);

} // namespace zk::Ravlet
