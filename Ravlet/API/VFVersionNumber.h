#pragma once
// Version numbers: dot-separated whole numbers ("1", "2.10.3"), ordered
// component by component, where a missing component counts as 0 (so "1.2"
// and "1.2.0" are the same version). Immutable.
//
// VersionNumber is the subclass that plug-in code keeps; a copy made from
// another version starts from that version's original text.

#include "Ravlet/Runtime/ScriptClass.h"
#include "Ravlet/Runtime/Validatable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk::Ravlet {

class VFVersionNumber : public zk::Object, public NativeClassProvider, public AlwaysValid {
    RVL_NATIVE_CLASS(VFVersionNumber, nullptr)
public:
    // Null for text that is not a version: empty, an empty component, a
    // character other than digits and dots, or a component beyond 2^64 - 1.
    static Ref<VFVersionNumber> withVersionString(const std::string& text);

    // The components without leading zeros, trailing zero components dropped
    // (one component is always kept): "01.2.0" gives "1.2".
    std::string cleanVersionString() const;
    const std::string& originalVersionString() const { return original_; }

    bool isEqual(const VFVersionNumber& other) const { return compare(other) == 0; }
    bool isAtLeast(const VFVersionNumber& other) const { return compare(other) >= 0; }
    bool isAfter(const VFVersionNumber& other) const { return compare(other) > 0; }
    bool isBefore(const VFVersionNumber& other) const { return compare(other) < 0; }
    int compare(const VFVersionNumber& other) const;

    // Made by the factories from parsed components.
    VFVersionNumber(std::string original, std::vector<uint64_t> components)
        : original_(std::move(original)), components_(std::move(components))
    {
    }
    static std::optional<std::vector<uint64_t>> parse(const std::string& text);

private:
    std::string original_;
    std::vector<uint64_t> components_; // trailing zeros removed, at least one
};

class VersionNumber : public VFVersionNumber {
    RVL_NATIVE_CLASS(VersionNumber, &VFVersionNumber::nativeClassInfo())
public:
    static Ref<VersionNumber> withVersionString(const std::string& text);
    // A copy read from the source's original text; null for no source.
    static Ref<VersionNumber> withVersionNumber(const VFVersionNumber* source);

    using VFVersionNumber::VFVersionNumber;
};

} // namespace zk::Ravlet
