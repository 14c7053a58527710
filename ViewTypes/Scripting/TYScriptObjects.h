#pragma once
// The script object model of outline trees, in plain C++: object
// specifiers that name objects by container, key and index, descriptors as
// a script delivers raw values, positional specifiers of insertion points,
// and the commands that carry arguments and report errors by number and
// text. The outside scripting transport turns script events into these.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

class TYScriptCommand;

using TYFourCharCode = uint32_t;
constexpr TYFourCharCode TYCode(const char (&code)[5])
{
    return TYFourCharCode(uint8_t(code[0])) << 24 | TYFourCharCode(uint8_t(code[1])) << 16 |
           TYFourCharCode(uint8_t(code[2])) << 8 | TYFourCharCode(uint8_t(code[3]));
}

// The script error numbers.
enum TYScriptErrorNumber : int {
    TYScriptNoError = 0,
    TYKeySpecifierEvaluationScriptError = 2,
    TYArgumentEvaluationScriptError = 3,
    TYReceiversCantHandleCommandScriptError = 4,
    TYRequiredArgumentsMissingScriptError = 5,
    TYArgumentsWrongScriptError = 6,
    TYOperationNotSupportedForKeyScriptError = 9,
};

// What a model class tells scripts about itself. Objects that adopt it are
// scriptable; its answers stand for the scripting dictionary's entries.
class TYScriptClassDescription {
public:
    virtual TYFourCharCode scriptClassCode() const = 0;
    // The key of a property or element by its code ('pnam', 'ID  ', 'ctnr',
    // or an element class code); nullopt when the class has none.
    virtual std::optional<std::string> scriptKeyForCode(TYFourCharCode) const { return std::nullopt; }
    // The handler of a command on objects of the class; null when it takes
    // none.
    virtual std::function<Value(TYScriptCommand&)> scriptHandlerForCommand(std::string_view) { return nullptr; }

protected:
    ~TYScriptClassDescription() = default;
};

class TYObjectSpecifier;

// An object that can name itself to a script.
class TYScriptNameable {
public:
    virtual Ref<TYObjectSpecifier> objectSpecifier() = 0;

protected:
    ~TYScriptNameable() = default;
};

// Reads a key of a scriptable object: a tree node's script keys, else
// key-value coding of model objects; null for anything else.
Value TYScriptValueForKey(Object& object, const std::string& key);

class TYObjectSpecifier : public RefCounted {
public:
    enum class Kind { Object, Index, Property };

    // Names one object directly (the top of a chain).
    static Ref<TYObjectSpecifier> object(Ref<Object> object);
    static Ref<TYObjectSpecifier> index(Ref<TYObjectSpecifier> container, std::string key, size_t index);
    static Ref<TYObjectSpecifier> property(Ref<TYObjectSpecifier> container, std::string key);

    Kind kind() const { return kind_; }
    const Ref<TYObjectSpecifier>& containerSpecifier() const { return container_; }
    const std::string& key() const { return key_; }
    size_t index() const { return index_; }
    const Ref<Object>& namedObject() const { return object_; }

    // The object(s) named, or null with an evaluation error number.
    Value objectsByEvaluatingSpecifier() const;
    // For a specifier without a container: the same, taking `containers`
    // (an object) as its container.
    Value objectsByEvaluatingWithContainers(const Value& containers) const;
    int evaluationErrorNumber() const { return evaluationError_; }
    void resetEvaluationError() const { evaluationError_ = 0; }
    // The property specifier beneath an index specifier (its container
    // specifier with the key of the elements); null for other kinds.
    Ref<TYObjectSpecifier> underlyingPropertySpecifier() const;

private:
    TYObjectSpecifier() = default;
    Value evaluateOn(const Value& container) const;

    Kind kind_ = Kind::Object;
    Ref<TYObjectSpecifier> container_;
    std::string key_;
    size_t index_ = 0;
    Ref<Object> object_;
    mutable int evaluationError_ = 0;
};

// A raw value as a script delivers it: a type code ('type', with
// 'msng' standing for the missing value), an object specifier ('obj '), a
// list ('list') or anything else.
class TYScriptDescriptor : public Object {
public:
    static Ref<TYScriptDescriptor> typeCode(TYFourCharCode code);
    static Ref<TYScriptDescriptor> specifier(Ref<TYObjectSpecifier> specifier);
    static Ref<TYScriptDescriptor> list(std::vector<Ref<TYScriptDescriptor>> items);
    static Ref<TYScriptDescriptor> other(TYFourCharCode descriptorType);

    TYFourCharCode descriptorType() const { return type_; }
    TYFourCharCode typeCodeValue() const { return typeCode_; }
    const Ref<TYObjectSpecifier>& objectSpecifier() const { return specifier_; }
    const std::vector<Ref<TYScriptDescriptor>>& items() const { return items_; }

private:
    TYFourCharCode type_ = 0;
    TYFourCharCode typeCode_ = 0;
    Ref<TYObjectSpecifier> specifier_;
    std::vector<Ref<TYScriptDescriptor>> items_;
};

enum class TYInsertionPosition { Before, After, Beginning, End, Replace };

// A position relative to the object(s) an object specifier names: before or
// after them, or at the beginning or end of their elements.
class TYPositionalSpecifier : public Object {
public:
    TYPositionalSpecifier(TYInsertionPosition position, Ref<TYObjectSpecifier> objectSpecifier,
                          std::string elementKey = {});

    TYInsertionPosition position() const { return position_; }
    const Ref<TYObjectSpecifier>& objectSpecifier() const { return objectSpecifier_; }
    // Beginning and end: the named object and the key of its elements.
    // Before and after an element: the element's container and key; no
    // container for an object named by itself (it is found from the object).
    void evaluate();
    const Ref<Object>& insertionContainer() const { return insertionContainer_; }
    const std::string& insertionKey() const { return insertionKey_; }
    bool insertionReplaces() const { return position_ == TYInsertionPosition::Replace; }

    // The object(s) that the object specifier names, evaluated by itself
    // when it has a container, else against the command's receivers.
    Value objectToInsertRelativeTo(TYScriptCommand& command) const;
    // The container and key into which an insertion before or after the
    // relative object goes, when the specifier names no container.
    bool findImplicitInsertionContainer(Ref<Object>& container, std::string& key, TYScriptCommand& command) const;

private:
    TYInsertionPosition position_;
    Ref<TYObjectSpecifier> objectSpecifier_;
    std::string elementKey_;
    Ref<Object> insertionContainer_;
    std::string insertionKey_;
};

// An optional hook of insertion containers: may redirect the container,
// key and index of an insertion.
class TYAlternateInsertionContainer {
public:
    virtual bool getAlternateInsertionContainer(Ref<Object>& container, std::string& key, size_t& index) = 0;

protected:
    ~TYAlternateInsertionContainer() = default;
};

class TYScriptCommand : public Object {
public:
    explicit TYScriptCommand(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // Arguments as delivered (specifiers unevaluated).
    const ValueDictionary& arguments() const { return arguments_; }
    void setArgument(const std::string& key, Value value) { arguments_[key] = std::move(value); }
    Value argument(std::string_view key) const;
    // The argument with object specifiers evaluated.
    Value evaluatedArgument(std::string_view key) const;
    const Value& directParameter() const { return directParameter_; }
    void setDirectParameter(Value value) { directParameter_ = std::move(value); }
    // The objects the command is sent to, against which specifiers without
    // a container are evaluated.
    const Value& evaluatedReceivers() const { return receivers_; }
    void setEvaluatedReceivers(Value receivers) { receivers_ = std::move(receivers); }

    int scriptErrorNumber() const { return errorNumber_; }
    const std::string& scriptErrorString() const { return errorString_; }
    bool hasScriptError() const { return errorNumber_ != TYScriptNoError; }
    void setScriptError(int number, std::string message);
    // Copies an error: its code and description.
    void setScriptError(const Error& error);

    // The objects an argument names, arrays flattened and specifiers
    // evaluated; with `requiringStrings` every object must be a string.
    // Nullopt after setting the command's error.
    std::optional<ValueArray> collectFlattenedObjects(const Value& argument, bool requiringStrings = false);
    std::optional<ValueArray> collectFlattenedParameters() { return collectFlattenedObjects(directParameter_); }

    // The container, relationship key and index of the positional specifier
    // under `locationArgumentKey`; false after setting the error.
    bool getInsertionContainer(Ref<Object>& container, std::string& key, size_t& index,
                               const std::string& locationArgumentKey);

    // Groups the objects by what `grouping` answers for each (by identity);
    // nullopt with a TYViewTypes error when an object has no grouping.
    using Grouping = std::function<Ref<Object>(const Value& object)>;
    std::optional<std::vector<std::pair<Ref<Object>, ValueArray>>> groupObjects(const ValueArray& objects,
                                                                              const Grouping& grouping, Error* error);

    // Runs the command's own work; nothing by default.
    virtual Value performDefaultImplementation() { return {}; }

    // The command being executed (set by Executing), or null.
    static TYScriptCommand* currentCommand();
    class Executing {
    public:
        explicit Executing(TYScriptCommand& command);
        ~Executing();
        Executing(const Executing&) = delete;
        Executing& operator=(const Executing&) = delete;

    private:
        TYScriptCommand* previous_;
    };

private:
    std::string name_;
    ValueDictionary arguments_;
    Value directParameter_;
    Value receivers_;
    int errorNumber_ = TYScriptNoError;
    std::string errorString_;
};

// The set command: a new value ("Value") for the key its key specifier
// names.
class TYSetScriptCommand : public TYScriptCommand {
public:
    TYSetScriptCommand() : TYScriptCommand("set") {}
    const Ref<TYObjectSpecifier>& keySpecifier() const { return keySpecifier_; }
    void setKeySpecifier(Ref<TYObjectSpecifier> specifier) { keySpecifier_ = std::move(specifier); }
    // Sets the value through key-value coding on the specifier's container.
    Value performDefaultImplementation() override;

private:
    Ref<TYObjectSpecifier> keySpecifier_;
};

// The select command: the direct parameter names nodes or model objects;
// "Extending" true adds them to the selection.
class TYSelectScriptCommand : public TYScriptCommand {
public:
    TYSelectScriptCommand() : TYScriptCommand("select") {}
    bool extending() const { return argument("Extending").boolValue(); }
};

} // namespace zk
