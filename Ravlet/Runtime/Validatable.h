#pragma once
// Whether scripts may still use a native object, and whether objects brought
// together by one call may meet.
//
// A native object that scripts can reach implements Validatable (itself or
// through an ancestor); the runtime asks it before acting on it for a script
// (Runtime::ensureValidScriptingTarget). An object whose validity depends on
// other objects answers `compatible` with them, and the host's
// CompatibleObjectsChecker decides whether they may be used together.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace zk::Ravlet {

class Object;
class Runtime;

// The answer of Validatable::currentValidity.
struct Validity {
    enum class Kind { valid, compatible, invalid };

    static Validity valid() { return {}; }
    static Validity invalid(std::string reason) { return {Kind::invalid, std::move(reason), {}}; }
    // Valid provided these objects are compatible with each other.
    static Validity compatible(std::vector<Ref<zk::Object>> objects) { return {Kind::compatible, {}, std::move(objects)}; }

    Kind kind = Kind::valid;
    std::string reason;                  // invalid
    std::vector<Ref<zk::Object>> objects; // compatible
};

class Validatable {
public:
    virtual ~Validatable() = default;
    // Never throws.
    virtual Validity currentValidity(Runtime& runtime) const = 0;
};

// Classes that scripts may always use.
class AlwaysValid : public Validatable {
public:
    Validity currentValidity(Runtime&) const override { return Validity::valid(); }
};

// The call whose arguments are being validated together.
struct ValidationCall {
    struct Member {
        enum class Kind { function, setter };
        Kind kind = Kind::function;
        std::string name;
    };
    Ref<Ravlet::Object> receiver;
    Member member;
};

enum class BucketResult { match, noMatch, tooMany };

// Collects objects one at a time and says whether each found a place.
class Bucket {
public:
    virtual ~Bucket() = default;
    virtual BucketResult add(const Ref<zk::Object>& object) = 0;
    virtual bool isEmpty() const = 0;
    // True for an empty list or when every object matched; stops at the
    // first object that did not.
    bool add(const std::vector<Ref<zk::Object>>& objects);
};

// A host's judge of compatible objects, made for one check.
class CompatibleObjectsChecker : public Bucket {
public:
    // Whether the objects collected so far may be used together; may throw.
    virtual bool check(Runtime& runtime, const std::optional<ValidationCall>& call) = 0;
};

class AlwaysCompatibleObjectsChecker : public CompatibleObjectsChecker {
public:
    BucketResult add(const Ref<zk::Object>&) override
    {
        empty_ = false;
        return BucketResult::match;
    }
    using Bucket::add;
    bool isEmpty() const override { return empty_; }
    bool check(Runtime&, const std::optional<ValidationCall>&) override { return true; }

private:
    bool empty_ = true;
};

// One fact asserted about an object for the extent of a call; both compared
// by identity.
struct Assertion {
    std::type_index fact;
    const void* value;
};

struct Assertions {
    std::vector<Assertion> assertions;
};

// A short readable description of a native object, "<Type: 0x...>", or
// "nil" for none.
std::string shortObjectDescription(const zk::Object* object);

} // namespace zk::Ravlet
