#include "ViewTypes/Scripting/TYTreeScriptCommands.h"

#include "DataTypes/TYPasteboard.h"
#include "DataTypes/TYTreeController.h"
#include "DataTypes/TYTreeNodeInsertionLocation.h"
#include "ViewTypes/Scripting/TYTreeNodeScripting.h"
#include "ViewTypes/TYTreePasteboard.h"
#include "ViewTypes/TYViewTypesError.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_set>

namespace zk {

namespace {

std::string withArgument(const char* key, const std::string& argument)
{
    std::string message = TYViewTypesLocalized(key);
    if (size_t at = message.find("%@"); at != std::string::npos)
        message.replace(at, 2, argument);
    return message;
}

struct PasteboardLookup {
    std::mutex lock;
    TYPasteboardLookup lookup;
};

PasteboardLookup& pasteboardLookup()
{
    static auto* shared = new PasteboardLookup();
    return *shared;
}

// Types that are not data: folders and the abstract roots.
bool conformsToData(const std::string& type)
{
    static const std::unordered_set<std::string> notData{
        "public.item", "public.content", "public.composite-content", "public.folder", "public.directory",
        "public.volume", "public.symlink", "public.alias", "com.apple.package"};
    return !type.empty() && !notData.count(type);
}

std::optional<std::filesystem::path> pathOfFileURL(const Value& url)
{
    if (!url.isString() || !url.stringValue().starts_with("file://"))
        return std::nullopt;
    std::string path = url.stringValue().substr(7);
    // "file://localhost/path" and "file:///path".
    if (path.starts_with("localhost/"))
        path.erase(0, 9);
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    // Percent escapes.
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
            decoded += char(std::stoi(path.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += path[i];
        }
    }
    return std::filesystem::path(decoded);
}

bool writeAtomically(const std::filesystem::path& path, const Data& data, Error* error)
{
    std::filesystem::path temporary = path;
    temporary += ".saving";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return fail(error, "NSCocoaErrorDomain", 512, "The file \"" + path.filename().string() + "\" could not be saved.");
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) {
        std::filesystem::remove(temporary, code);
        return fail(error, "NSCocoaErrorDomain", 512, "The file \"" + path.filename().string() + "\" could not be saved.");
    }
    return true;
}

TYTreeNode* nodeOf(const Value& value)
{
    return value.isObject() ? dynamic_cast<TYTreeNode*>(value.objectValue().get()) : nullptr;
}

} // namespace

void TYSetPasteboardLookup(TYPasteboardLookup lookup)
{
    PasteboardLookup& shared = pasteboardLookup();
    std::lock_guard guard(shared.lock);
    shared.lookup = std::move(lookup);
}

Ref<TYPasteboard> TYPasteboardForName(const Value& name)
{
    const std::string pasteboardName =
        name.isString() && !name.stringValue().empty() ? name.stringValue() : std::string(TYGeneralPasteboardName);
    TYPasteboardLookup lookup;
    {
        PasteboardLookup& shared = pasteboardLookup();
        std::lock_guard guard(shared.lock);
        lookup = shared.lookup;
    }
    if (lookup)
        return lookup(pasteboardName);
    return TYMemoryPasteboard::named(pasteboardName);
}

// --- Commands

TYTreeController* TYPasteboardCopyScriptCommand::treeControllerForCopy()
{
    TYTreeNode* node = nodeOf(evaluatedArgument("Tree"));
    if (!node) {
        setScriptError(TYArgumentsWrongScriptError, TYViewTypesLocalized("No \"from\" tree specified."));
        return nullptr;
    }
    return node->controller();
}

Value TYPasteboardCopyScriptCommand::performDefaultImplementation()
{
    TYTreeController* controller = treeControllerForCopy();
    return controller ? TYTreeControllerScripting::handleCopyScriptCommand(*controller, *this) : Value();
}

Value TYPasteboardPasteScriptCommand::performDefaultImplementation()
{
    const Value location = argument("Location");
    if (location.isNull()) {
        setScriptError(TYArgumentsWrongScriptError, TYViewTypesLocalized("No location specified."));
        return {};
    }
    auto* positional = location.isObject() ? dynamic_cast<TYPositionalSpecifier*>(location.objectValue().get()) : nullptr;
    if (!positional) {
        setScriptError(TYArgumentsWrongScriptError, TYViewTypesLocalized("Location must be a positional specifier."));
        return {};
    }
    positional->evaluate();
    Ref<Object> container = positional->insertionContainer();
    // A tree node takes the paste itself; other containers through their
    // class's handler.
    if (auto* node = dynamic_cast<TYTreeNode*>(container.get()))
        return TYTreeNodeScripting::handlePasteScriptCommand(*node, *this);
    auto* description = dynamic_cast<TYScriptClassDescription*>(container.get());
    if (!description) {
        setScriptError(TYArgumentsWrongScriptError, TYViewTypesLocalized("Target container isn't a scriptable object."));
        return {};
    }
    auto handler = description->scriptHandlerForCommand(name());
    if (!handler) {
        setScriptError(TYReceiversCantHandleCommandScriptError,
                       TYViewTypesLocalized("Target container cannot handle the command."));
        return {};
    }
    return handler(*this);
}

Value TYPasteboardSaveScriptCommand::performDefaultImplementation()
{
    const Value type = argument("Type");
    if (!type.isString()) {
        setScriptError(TYArgumentsWrongScriptError, TYViewTypesLocalized("No type specified."));
        return {};
    }
    const std::optional<std::filesystem::path> path = pathOfFileURL(argument("File"));
    if (!path) {
        setScriptError(TYArgumentsWrongScriptError, TYViewTypesLocalized("No location specified."));
        return {};
    }
    Ref<TYPasteboard> pasteboard = TYPasteboardForName(evaluatedArgument("PasteboardName"));
    if (!conformsToData(type.stringValue())) {
        setScriptError(TYArgumentsWrongScriptError,
                       withArgument("Don't know how to save contents of type '%@'.", type.stringValue()));
        return {};
    }
    const std::optional<Data> data = pasteboard ? pasteboard->dataForType(type.stringValue()) : std::nullopt;
    if (!data) {
        setScriptError(TYArgumentsWrongScriptError,
                       withArgument("No data of type '%@' on the pasteboard.", type.stringValue()));
        return {};
    }
    Error error;
    if (!writeAtomically(*path, *data, &error))
        setScriptError(error);
    return {};
}

// --- The controller's side

namespace TYTreeControllerScripting {

std::optional<TYTreeNodes> collectNodesFromNodesOrObjects(TYTreeController& controller, const ValueArray& entries,
                                                          TYScriptCommand& command)
{
    TYTreeNodes result;
    std::unordered_set<const TYTreeNode*> taken;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        TYTreeNodes found;
        if (TYTreeNode* node = nodeOf(*entry)) {
            found.push_back(Ref<TYTreeNode>(node));
        } else {
            Ref<VFObject> object(entry->isObject() ? dynamic_cast<VFObject*>(entry->objectValue().get()) : nullptr);
            if (object) {
                for (const ValueArray& path : controller.representedObjectPathsForObject(object, true)) {
                    if (TYTreeNode* node = controller.rootNode() ? controller.rootNode()->nodeRepresentingObjectPath(path) : nullptr)
                        found.push_back(Ref<TYTreeNode>(node));
                }
            }
            if (found.empty()) {
                command.setScriptError(TYArgumentEvaluationScriptError,
                                       TYViewTypesLocalized("Unable to locate the object to select."));
                return std::nullopt;
            }
        }
        for (Ref<TYTreeNode>& node : found) {
            if (node->controller() != &controller) {
                command.setScriptError(TYArgumentEvaluationScriptError,
                                       TYViewTypesLocalized("Cannot act on nodes from another tree."));
                return std::nullopt;
            }
            if (taken.insert(node.get()).second)
                result.push_back(std::move(node));
        }
    }
    return result;
}

std::optional<TYTreeNodes> collectNodeParameters(TYTreeController& controller, TYScriptCommand& command)
{
    std::optional<ValueArray> entries = command.collectFlattenedParameters();
    if (!entries)
        return std::nullopt;
    return collectNodesFromNodesOrObjects(controller, *entries, command);
}

Value handleSelectScriptCommand(TYTreeController& controller, TYSelectScriptCommand& command)
{
    std::optional<ValueArray> entries = command.collectFlattenedParameters();
    if (!entries)
        return {};
    return handleSelectCommandWithNodesOrObjects(controller, *entries, command);
}

Value handleSelectCommandWithNodesOrObjects(TYTreeController& controller, const ValueArray& entries,
                                            TYScriptCommand& command)
{
    controller.arrangeTree();
    std::optional<TYTreeNodes> nodes = collectNodesFromNodesOrObjects(controller, entries, command);
    if (!nodes)
        return {};
    auto* select = dynamic_cast<TYSelectScriptCommand*>(&command);
    if (select && select->extending())
        controller.addSelectedNodes(*nodes);
    else
        controller.setSelectedNodes(*nodes);
    return {};
}

// The entries a set command's value names; nullopt after setting the error.
static std::optional<ValueArray> flattenSetValue(const Value& value, TYScriptCommand& command)
{
    ValueArray entries;
    std::vector<Value> stack{value};
    while (!stack.empty()) {
        Value next = std::move(stack.back());
        stack.pop_back();
        // A list of values flattens like a list descriptor.
        if (next.isArray()) {
            const ValueArray& elements = next.arrayValue();
            for (auto it = elements.rbegin(); it != elements.rend(); ++it)
                stack.push_back(*it);
            continue;
        }
        auto* descriptor = next.isObject() ? dynamic_cast<TYScriptDescriptor*>(next.objectValue().get()) : nullptr;
        if (!descriptor) {
            entries.push_back(std::move(next));
            continue;
        }
        const TYFourCharCode type = descriptor->descriptorType();
        if (type == TYCode("type") && descriptor->typeCodeValue() == TYCode("msng"))
            continue;
        if (type == TYCode("obj ") && descriptor->objectSpecifier()) {
            std::optional<ValueArray> named = command.collectFlattenedObjects(Value(Ref<Object>(Ref<TYScriptDescriptor>(descriptor))));
            if (!named)
                return std::nullopt;
            entries.insert(entries.end(), named->begin(), named->end());
            continue;
        }
        if (type == TYCode("list")) {
            const auto& items = descriptor->items();
            for (auto it = items.rbegin(); it != items.rend(); ++it)
                stack.push_back(Value(Ref<Object>(*it)));
            continue;
        }
        command.setScriptError(TYArgumentEvaluationScriptError, "Unable to evaluate argument specifier");
        return std::nullopt;
    }
    return entries;
}

Value handleSetScriptCommand(TYTreeController& controller, TYSetScriptCommand& command)
{
    if (!command.keySpecifier() || command.keySpecifier()->key() != "scriptSelectedTrees")
        return command.performDefaultImplementation();
    // The raw value: descriptors stay as the script delivered them.
    const Value value = command.argument("Value");
    controller.arrangeTree();
    std::optional<ValueArray> entries = flattenSetValue(value, command);
    if (!entries)
        return {};
    std::optional<TYTreeNodes> nodes = collectNodesFromNodesOrObjects(controller, *entries, command);
    if (nodes)
        controller.setSelectedNodes(*nodes);
    return {};
}

Value handleCopyScriptCommand(TYTreeController& controller, TYPasteboardCopyScriptCommand& command)
{
    std::optional<ValueArray> objects = command.objectsToCopy();
    if (!objects)
        return {};
    std::optional<TYTreeNodes> nodes = collectNodesFromNodesOrObjects(controller, *objects, command);
    if (!nodes)
        return {};
    if (nodes->empty()) {
        command.setScriptError(TYArgumentsWrongScriptError, TYViewTypesLocalized("Cannot copy zero trees."));
        return {};
    }
    const TYTreeNodes topNodes = TYTreeNode::topNodesForNodes(*nodes);
    const TYPasteboardTypes writable = TYWritablePasteboardTypesForNodes(controller, topNodes);
    TYPasteboardTypes types = writable;
    const Value requested = command.argument("Types");
    if (!requested.isNull()) {
        std::optional<ValueArray> names = command.collectFlattenedObjects(requested, true);
        if (!names)
            return {};
        types.clear();
        for (const Value& name : *names)
            types.push_back(name.stringValue());
        for (auto it = types.rbegin(); it != types.rend(); ++it) {
            if (std::find(writable.begin(), writable.end(), *it) == writable.end()) {
                command.setScriptError(TYArgumentsWrongScriptError,
                                       withArgument("No pasteboard type '%@' is available.", *it));
                return {};
            }
        }
    }
    if (types.empty()) {
        command.setScriptError(TYArgumentsWrongScriptError, TYViewTypesLocalized("No copyable types specified."));
        return {};
    }
    Ref<TYPasteboard> pasteboard = TYPasteboardForName(command.evaluatedArgument("PasteboardName"));
    if (!pasteboard)
        return {};
    pasteboard->declareTypes(types, nullptr);
    Error error;
    if (!TYCopyNodesToPasteboard(controller, topNodes, *pasteboard, types, &error) && error.isSet())
        command.setScriptError(error);
    return {};
}

Value handlePasteScriptCommand(TYTreeController& controller, TYPasteboardPasteScriptCommand& command)
{
    Ref<Object> container;
    std::string key;
    size_t index = 0;
    if (!command.getInsertionContainer(container, key, index, "Location"))
        return {};
    TYTreeNode* node = dynamic_cast<TYTreeNode*>(container.get());
    if (!node && controller.rootNode() && controller.rootNode()->representsObject(container.get()))
        node = controller.rootNode();
    if (!node) {
        Ref<VFObject> object(dynamic_cast<VFObject*>(container.get()));
        node = object ? controller.nodeForObject(object) : nullptr;
    }
    if (!node) {
        command.setScriptError(TYArgumentsWrongScriptError,
                               TYViewTypesLocalized("Insertion container must be a tree or an object represented by a tree."));
        return {};
    }
    if (node->controller() != &controller) {
        command.setScriptError(TYArgumentsWrongScriptError, TYViewTypesLocalized("Insertion container be in the receiving tree."));
        return {};
    }
    if (index > node->countOfChildNodes()) {
        command.setScriptError(TYArgumentsWrongScriptError,
                               TYViewTypesLocalized("Insertion location is past the end of the trees of this tree."));
        return {};
    }
    Ref<TYPasteboard> pasteboard = TYPasteboardForName(command.evaluatedArgument("PasteboardName"));
    if (!pasteboard)
        return {};
    Ref<TYTreeNodeInsertionLocation> location = TYTreeNodeInsertionLocation::locationWithParent(node, index);
    Error error;
    std::optional<ValueArray> items = TYPasteItemsFromPasteboard(controller, *pasteboard, nullptr, *location, false, &error);
    if (!items) {
        command.setScriptError(error);
        return {};
    }
    return Value(std::move(*items));
}

} // namespace TYTreeControllerScripting

} // namespace zk
