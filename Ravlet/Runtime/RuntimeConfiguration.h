#pragma once
// What a runtime shows to scripts: the modules whose member tables describe
// native classes, and the script classes registered under constructor names.
// A value: the runtime takes its own copy.

#include "Ravlet/Runtime/ClassMembers.h"
#include "Ravlet/Runtime/Validatable.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zk::Ravlet {

class Object;
class Runtime;

class RuntimeConfiguration {
public:
    // Throws ErrorResultValue when the object may not be used.
    using Validator = std::function<void(Runtime&, Object&)>;

    struct Registration {
        std::string constructorName;
        TypeKey objectClass;
    };

    // Makes a fresh checker for one compatibility check; none means that no
    // two objects are compatible.
    using CompatibleObjectsCheckerFactory =
        std::function<std::unique_ptr<CompatibleObjectsChecker>(const std::optional<ValidationCall>&)>;

    // Registers the built-in classes (Object, _Array, Function, Promise,
    // ErrorObject). Without a checker factory no two objects are compatible.
    explicit RuntimeConfiguration(std::vector<Module> modules = {},
                                  CompatibleObjectsCheckerFactory makeCompatibleObjectsChecker = {});

    // Registers a class under a constructor name (its export name, else its
    // class name, when empty). Registering a class twice, after one of its
    // subclasses, under a name in use, or under a name that is not a dotted
    // path of identifiers (Namespace) stops the program. A proxy class is
    // also entered under its target class. Without a validator the class's
    // instances are always valid.
    void add(const ScriptClass& objectClass, std::string name = {}, Validator validator = {});
    // Leaves a class out of the consistency report.
    void ignore(const ScriptClass& objectClass);

    const std::vector<Module>& modules() const { return modules_; }
    const std::vector<Registration>& orderedRegistrations() const { return orderedRegistrations_; }
    const Validator* validator(const ScriptClass& objectClass) const;
    // The proxy class registered for exactly this native class, or null.
    TypeKey proxyClass(const ScriptClass& targetClass) const;
    const CompatibleObjectsCheckerFactory& makeCompatibleObjectsChecker() const { return makeCompatibleObjectsChecker_; }
    bool skipConsistencyReport() const { return skipConsistencyReport_; }
    void setSkipConsistencyReport(bool skip) { skipConsistencyReport_ = skip; }

    // Logs classes with member tables that are neither registered nor ignored.
    void consistencyReport() const;

private:
    std::vector<Module> modules_;
    CompatibleObjectsCheckerFactory makeCompatibleObjectsChecker_;
    std::set<TypeKey> uniqueClasses_;
    std::map<std::string, TypeKey> classByName_;
    std::set<TypeKey> ignoredClasses_;
    std::vector<Registration> orderedRegistrations_;
    std::map<TypeKey, Validator> validatorByClass_;
    std::map<TypeKey, TypeKey> proxyClassByTargetClass_;
    bool skipConsistencyReport_ = false;
};

} // namespace zk::Ravlet
