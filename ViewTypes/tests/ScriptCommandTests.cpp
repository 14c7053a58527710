#include "ScriptFixture.h"
#include "ViewTypes/Scripting/TYTreeScriptCommands.h"
#include "ViewTypes/TYViewTypesError.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zk {
namespace {

using test::ScriptTest;
namespace C = TYTreeControllerScripting;

Value descriptorValue(Ref<TYScriptDescriptor> descriptor) { return Value(Ref<Object>(descriptor)); }

TEST_F(ScriptTest, SelectMapsEntriesToNodesOnce)
{
    TYSelectScriptCommand select;
    select.setDirectParameter(Value(ValueArray{of(item("b")), of(node("a1")), of(node("b"))}));
    C::handleSelectScriptCommand(*controller, select);
    EXPECT_FALSE(select.hasScriptError());
    EXPECT_EQ(selection(), "a1 b");

    // The last entry's nodes come first; a node named twice keeps its first place.
    std::optional<TYTreeNodes> nodes =
        C::collectNodesFromNodesOrObjects(*controller, {of(node("a")), of(item("c")), of(node("a"))}, select);
    ASSERT_TRUE(nodes);
    EXPECT_EQ(*nodes, (TYTreeNodes{Ref<TYTreeNode>(node("a")), Ref<TYTreeNode>(node("c"))}));

    TYSelectScriptCommand extend;
    extend.setArgument("Extending", Value(true));
    extend.setDirectParameter(of(node("c")));
    C::handleSelectScriptCommand(*controller, extend);
    EXPECT_EQ(selection(), "a1 b c");

    // Failures leave the selection as it was.
    auto elsewhere = make<test::ScriptItem>("elsewhere");
    auto stranger = make<test::ScriptItem>("stranger");
    elsewhere->insert(stranger, 0);
    auto other = make<test::HostController>();
    other->setContent(content);
    struct Case {
        Value entry;
        int number;
        const char* message;
    } cases[] = {
        {of(stranger.get()), TYArgumentEvaluationScriptError, "Unable to locate the object to select."},
        {of(other->rootNode()->childNodeAtIndex(0)), TYArgumentEvaluationScriptError, "Cannot act on nodes from another tree."},
    };
    for (const Case& c : cases) {
        TYSelectScriptCommand failing;
        failing.setDirectParameter(Value(ValueArray{of(node("a")), c.entry}));
        C::handleSelectScriptCommand(*controller, failing);
        EXPECT_EQ(failing.scriptErrorNumber(), c.number);
        EXPECT_EQ(failing.scriptErrorString(), c.message);
        EXPECT_EQ(selection(), "a1 b c");
    }
}

TEST_F(ScriptTest, SetSelectedTreesFromDescriptors)
{
    auto set = [&](Value value) {
        auto command = make<TYSetScriptCommand>();
        command->setKeySpecifier(TYObjectSpecifier::property(TYObjectSpecifier::object(Ref<Object>(controller)),
                                                             "scriptSelectedTrees"));
        command->setArgument("Value", std::move(value));
        C::handleSetScriptCommand(*controller, *command);
        return command;
    };
    Ref<TYObjectSpecifier> a2 = TYObjectSpecifier::index(
        TYObjectSpecifier::index(TYObjectSpecifier::object(Ref<Object>(Ref<TYTreeNode>(controller->rootNode()))),
                                 "scriptChildNodes", 0),
        "scriptChildNodes", 1);
    auto ok = set(descriptorValue(TYScriptDescriptor::list(
        {TYScriptDescriptor::specifier(a2), TYScriptDescriptor::typeCode(TYCode("msng"))})));
    EXPECT_FALSE(ok->hasScriptError());
    EXPECT_EQ(selection(), "a2");
    set(Value(ValueArray{of(item("b")), of(item("c"))}));
    EXPECT_EQ(selection(), "b c");

    auto bad = set(descriptorValue(TYScriptDescriptor::typeCode(TYCode("long"))));
    EXPECT_EQ(bad->scriptErrorNumber(), TYArgumentEvaluationScriptError);
    EXPECT_EQ(bad->scriptErrorString(), "Unable to evaluate argument specifier");
    EXPECT_EQ(selection(), "b c");
    auto elsewhere = make<test::ScriptItem>("elsewhere");
    auto stranger = make<test::ScriptItem>("x");
    elsewhere->insert(stranger, 0);
    auto unknown = set(Value(ValueArray{of(stranger.get())}));
    EXPECT_EQ(unknown->scriptErrorString(), "Unable to locate the object to select.");
    EXPECT_EQ(selection(), "b c");

    set(descriptorValue(TYScriptDescriptor::typeCode(TYCode("msng"))));
    EXPECT_EQ(selection(), "");

    // Another key goes to the default implementation: a key-value set.
    auto title = make<TYSetScriptCommand>();
    title->setKeySpecifier(TYObjectSpecifier::property(TYObjectSpecifier::object(Ref<Object>(Ref<test::TreeItem>(item("b")))), "title"));
    title->setArgument("Value", Value("bee"));
    C::handleSetScriptCommand(*controller, *title);
    EXPECT_EQ(item("bee")->title(), "bee");
}

TEST_F(ScriptTest, CopyChecksTypesBeforeDeclaring)
{
    auto pasteboard = TYMemoryPasteboard::named("copy-test");
    auto copy = [&](Value types) {
        auto command = make<TYPasteboardCopyScriptCommand>();
        command->setArgument("Tree", of(controller->rootNode()));
        command->setArgument("Items", Value(ValueArray{of(node("a1")), of(node("a")), of(item("c"))}));
        command->setArgument("PasteboardName", Value("copy-test"));
        if (!types.isNull())
            command->setArgument("Types", std::move(types));
        command->performDefaultImplementation();
        return command;
    };
    const int64_t before = pasteboard->changeCount();
    auto unavailable = copy(Value(ValueArray{Value(test::ItemsType), Value("com.example.other")}));
    EXPECT_EQ(unavailable->scriptErrorString(), "No pasteboard type 'com.example.other' is available.");
    EXPECT_EQ(pasteboard->changeCount(), before) << "nothing declared";
    EXPECT_EQ(copy(Value(ValueArray{}))->scriptErrorString(), "No copyable types specified.");

    auto ok = copy(Value(ValueArray{Value(test::ItemsType)}));
    EXPECT_FALSE(ok->hasScriptError());
    // Top nodes only, the last entry's first.
    EXPECT_EQ(pasteboard->stringForType(test::ItemsType), "c,a");
    EXPECT_EQ(pasteboard->types(), (std::vector<std::string>{test::ItemsType}));
    EXPECT_TRUE(copy(Value())->scriptErrorString().empty());
    EXPECT_EQ(pasteboard->stringForType(TYPasteboardTypeString), "c,a");

    auto noTree = make<TYPasteboardCopyScriptCommand>();
    noTree->performDefaultImplementation();
    EXPECT_EQ(noTree->scriptErrorString(), "No \"from\" tree specified.");
    auto none = make<TYPasteboardCopyScriptCommand>();
    none->setArgument("Tree", of(controller->rootNode()));
    none->performDefaultImplementation();
    EXPECT_EQ(none->scriptErrorString(), "Cannot copy zero trees.");
}

TEST_F(ScriptTest, PasteResolvesInsertionPoints)
{
    TYMemoryPasteboard::general()->declareTypes({test::ItemsType}, nullptr);
    TYMemoryPasteboard::general()->setString("new", test::ItemsType);
    auto rootSpecifier = TYObjectSpecifier::object(Ref<Object>(Ref<TYTreeNode>(controller->rootNode())));
    auto paste = [&](Value location) {
        auto command = make<TYPasteboardPasteScriptCommand>();
        if (!location.isNull())
            command->setArgument("Location", std::move(location));
        Value result = command->performDefaultImplementation();
        controller->arrangeTree();
        return std::pair{command, result};
    };
    auto at = [](TYInsertionPosition position, Ref<TYObjectSpecifier> specifier, std::string key = {}) {
        return Value(Ref<Object>(make<TYPositionalSpecifier>(position, std::move(specifier), std::move(key))));
    };

    auto [end, pasted] = paste(at(TYInsertionPosition::End, rootSpecifier, "scriptChildNodes"));
    EXPECT_FALSE(end->hasScriptError()) << end->scriptErrorString();
    EXPECT_EQ(test::outline(*controller->rootNode()), "a(a1 a2) b c new");
    ASSERT_TRUE(pasted.isArray());
    EXPECT_EQ(pasted.arrayValue().size(), 1u);

    // After a2 (inside a), before b, and after an object not in the
    // container's list (index 0).
    auto childOf = [&](Ref<TYObjectSpecifier> parent, size_t index) {
        return TYObjectSpecifier::index(std::move(parent), "scriptChildNodes", index);
    };
    paste(at(TYInsertionPosition::After, childOf(childOf(rootSpecifier, 0), 1)));
    EXPECT_EQ(test::outline(*controller->rootNode()), "a(a1 a2 new) b c new");
    paste(at(TYInsertionPosition::Beginning, childOf(rootSpecifier, 1), "scriptChildNodes"));
    EXPECT_EQ(test::outline(*controller->rootNode()), "a(a1 a2 new) b(new) c new");

    struct Failure {
        Value location;
        int number;
        const char* message;
    } failures[] = {
        {Value(), TYArgumentsWrongScriptError, "No location specified."},
        {Value("end"), TYArgumentsWrongScriptError, "Location must be a positional specifier."},
        {at(TYInsertionPosition::Replace, childOf(rootSpecifier, 0)), TYOperationNotSupportedForKeyScriptError,
         "Replacement not supported currently, please log a feature request if you need this."},
        {at(TYInsertionPosition::Beginning, TYObjectSpecifier::object(Ref<Object>(make<Object>())), "x"),
         TYArgumentsWrongScriptError, "Target container isn't a scriptable object."},
    };
    for (const Failure& f : failures) {
        auto [command, result] = paste(f.location);
        EXPECT_EQ(command->scriptErrorNumber(), f.number) << f.message;
        EXPECT_EQ(command->scriptErrorString(), f.message);
        EXPECT_TRUE(result.isNull());
    }
    EXPECT_EQ(test::outline(*controller->rootNode()), "a(a1 a2 new) b(new) c new");
}

TEST_F(ScriptTest, PasteIndexBoundsAndImplicitContainer)
{
    TYMemoryPasteboard::general()->declareTypes({test::ItemsType}, nullptr);
    TYMemoryPasteboard::general()->setString("p", test::ItemsType);
    // A container that redirects insertions to a fixed index of a node.
    class Redirect : public Object, public TYAlternateInsertionContainer {
    public:
        Ref<TYTreeNode> target;
        size_t index = 0;
        bool getAlternateInsertionContainer(Ref<Object>& container, std::string&, size_t& at) override
        {
            container = Ref<Object>(target);
            at = index;
            return true;
        }
    };
    auto redirect = make<Redirect>();
    redirect->target = Ref<TYTreeNode>(node("a"));
    auto pasteAt = [&](size_t index) {
        redirect->index = index;
        TYPasteboardPasteScriptCommand command;
        command.setArgument("Location", Value(Ref<Object>(make<TYPositionalSpecifier>(
                                            TYInsertionPosition::End, TYObjectSpecifier::object(Ref<Object>(redirect)), "k"))));
        C::handlePasteScriptCommand(*controller, command);
        controller->arrangeTree();
        return command.scriptErrorString();
    };
    EXPECT_EQ(pasteAt(2), "") << "an index equal to the child count appends";
    EXPECT_EQ(test::outline(*controller->rootNode()), "a(a1 a2 p) b c");
    EXPECT_EQ(pasteAt(4), "Insertion location is past the end of the trees of this tree.");

    // Before an item named by a model object: its container is found
    // through the object's class; without one the container is missing.
    TYPasteboardPasteScriptCommand implicit;
    implicit.setArgument("Location", Value(Ref<Object>(make<TYPositionalSpecifier>(
                                         TYInsertionPosition::Before, TYObjectSpecifier::object(Ref<Object>(Ref<test::TreeItem>(item("b"))))))));
    C::handlePasteScriptCommand(*controller, implicit);
    EXPECT_EQ(implicit.scriptErrorNumber(), TYArgumentEvaluationScriptError);
    EXPECT_EQ(implicit.scriptErrorString(), "Attempted to move data objects to a nil container.");

    // A controller without pasting support reports it.
    auto bare = make<test::ItemTreeController>();
    bare->setContent(content);
    TYPasteboardPasteScriptCommand unsupported;
    unsupported.setArgument("Location", Value(Ref<Object>(make<TYPositionalSpecifier>(
                                            TYInsertionPosition::End,
                                            TYObjectSpecifier::object(Ref<Object>(Ref<TYTreeNode>(bare->rootNode()))), "k"))));
    C::handlePasteScriptCommand(*bare, unsupported);
    EXPECT_EQ(unsupported.scriptErrorNumber(), TYViewTypesNoPastingSupportError);
    EXPECT_TRUE(unsupported.scriptErrorString().starts_with("No pasting support implemented for"));
    TYPasteboardPasteScriptCommand foreign;
    foreign.setArgument("Location", unsupported.argument("Location"));
    C::handlePasteScriptCommand(*controller, foreign);
    EXPECT_EQ(foreign.scriptErrorString(), "Insertion container be in the receiving tree.");
}

TEST(ScriptSave, WritesPasteboardDataToAFile)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ty-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto pasteboard = TYMemoryPasteboard::named("save-test");
    pasteboard->declareTypes({"public.plain-text"}, nullptr);
    pasteboard->setString("saved text", "public.plain-text");
    auto save = [&](Value type, Value file) {
        TYPasteboardSaveScriptCommand command;
        if (!type.isNull())
            command.setArgument("Type", std::move(type));
        if (!file.isNull())
            command.setArgument("File", std::move(file));
        command.setArgument("PasteboardName", Value("save-test"));
        command.performDefaultImplementation();
        return command.scriptErrorString();
    };
    const std::string url = "file://" + (folder / "out%20put.txt").string();
    EXPECT_EQ(save(Value("public.plain-text"), Value(url)), "");
    std::ifstream in(folder / "out put.txt");
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "saved text");

    EXPECT_EQ(save(Value(), Value(url)), "No type specified.");
    EXPECT_EQ(save(Value("public.plain-text"), Value("/not/a/url")), "No location specified.");
    EXPECT_EQ(save(Value("public.folder"), Value(url)), "Don't know how to save contents of type 'public.folder'.");
    EXPECT_EQ(save(Value("public.png"), Value(url)), "No data of type 'public.png' on the pasteboard.");
    EXPECT_FALSE(save(Value("public.plain-text"), Value("file://" + (folder / "missing" / "x").string())).empty());
    std::filesystem::remove_all(folder);
}

TEST(ScriptCommand, GroupObjectsByIdentity)
{
    auto first = make<Object>();
    auto second = make<Object>();
    TYScriptCommand command("move");
    auto groups = command.groupObjects({Value(1), Value(2), Value(3)}, [&](const Value& v) {
        return v.integerValue() == 2 ? Ref<Object>(second) : Ref<Object>(first);
    }, nullptr);
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 2u);
    EXPECT_EQ((*groups)[0].first, first);
    EXPECT_EQ((*groups)[0].second, (ValueArray{Value(1), Value(3)}));

    Error error;
    EXPECT_FALSE(command.groupObjects({Value(1), Value("x")}, [&](const Value& v) {
        return v.isString() ? Ref<Object>() : Ref<Object>(first);
    }, &error));
    EXPECT_EQ(error.domain, TYViewTypesErrorDomain);
    EXPECT_EQ(error.code, TYViewTypesGroupingError);
    EXPECT_EQ(error.localizedDescription, "Unable to locate grouping for object x in command move");
}

} // namespace
} // namespace zk
