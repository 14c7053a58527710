// Plug-ins in a document's scripting environment: building their script
// objects, running actions, delivering events to attached handlers with
// their state, and keeping one failing or endless script from stopping the
// others.

#include "Ravlet/API/BuiltInModule.h"
#include "Ravlet/API/Console.h"
#include "Ravlet/Environment.h"
#include "Ravlet/RepresentedObjects.h"
#include "Ravlet/tests/PlugInFixture.h"

namespace zk::Ravlet {
namespace {

namespace fs = std::filesystem;
using testing::PlugInFolderTest;

class PlugInEnvironmentTest : public PlugInFolderTest {
protected:
    void TearDown() override
    {
        if (environment_)
            environment_->invalidate();
        environment_ = nullptr;
        PlugInFolderTest::TearDown();
    }
    Environment& environment()
    {
        if (!environment_) {
            Ref<PlugInQuery> query = make<PlugInQuery>();
            source_ = make<DirectoryPlugInSource>(folder_);
            query->addSource(source_);
            environment_ = make<Environment>(query, make<Context>(builtInConfiguration(), "tests"), nullptr);
        }
        return *environment_;
    }
    std::vector<std::string> errorLines()
    {
        std::vector<std::string> out;
        for (const Console::Entry& entry : environment().context().console().entries())
            if (entry.marker == Console::Marker::error)
                out.push_back(entry.text);
        return out;
    }
    // A model object with handlers attached for "changed", one per name.
    Ref<zk::Object> attach(const std::vector<std::string>& handlers)
    {
        Ref<zk::Object> object = make<zk::Object>();
        for (const std::string& handler : handlers)
            environment().attachHandler(object, "changed", {"watch", handler});
        return object;
    }
    int send(const zk::Object& object)
    {
        int generated = 0;
        environment().sendEvent("changed", object, [&] {
            ++generated;
            return std::vector<NativeValue>{NativeValue("payload")};
        });
        return generated;
    }

    Ref<DirectoryPlugInSource> source_;
    Ref<Environment> environment_;
};

const char* counting = "(function () { var h = new PlugIn.Handler(function (value, state) {"
                       " state.count = (state.count || 0) + 1; state.last = value; });"
                       " h.willAttach = function () { return { count: 10 }; }; return h; })();";

TEST_F(PlugInEnvironmentTest, ActionsRunWithTheirArgumentsAndLibraries)
{
    package("Tools", "tools",
            {{"library", "text", "var t = new PlugIn.Library(new Version('1')); t.shout = function (s) { return s.toUpperCase(); }; t;"},
             {"action", "greet", "new PlugIn.Action(function (name) { console.log(this.text.shout(name) + ' ' + this.name); });"}});
    Error error;
    ASSERT_TRUE(environment().performAction("tools", "greet", {NativeValue("ada")}, &error)) << error.localizedDescription;
    EXPECT_EQ(environment().context().console().entries().back().text, "ADA greet");
    EXPECT_FALSE(environment().performAction("tools", "missing", {}, &error));
    EXPECT_EQ(error.localizedDescription, "PlugIn tools has no action with the identifier missing");
}

TEST_F(PlugInEnvironmentTest, ItemScriptsMustMakeTheirOwnKindOfObject)
{
    struct Case {
        std::string kind, script, failure;
    };
    for (const Case& c : std::vector<Case>{
             {"action", "({ perform: function () {} });",
              "Script item did not evaluate to an instance of PlugIn.Action, but instead returned Object."},
             {"handler", "new PlugIn.Action(function () {});",
              "Missing required user key com.varoworks.Ravlet.PlugInItemRuntimeContext.Action"},
             {"action", "new PlugIn.Action(3);",
              "PlugIn.Action constructor argument \"perform\" at index 0 requires a value of type Function, but was "
              "given a value of type Number"},
         }) {
        package("Bad", "bad", {{c.kind, "item", c.script}, {"action", "run", "new PlugIn.Action(function () {});"}});
        environment_ = nullptr;
        Error error;
        EXPECT_FALSE(environment().performAction("bad", "run", {}, &error)) << c.script;
        EXPECT_NE(error.localizedDescription.find(c.failure), std::string::npos) << error.localizedDescription;
        environment().invalidate();
        environment_ = nullptr;
        fs::remove_all(folder_ / "Bad.zkplugin");
    }
}

TEST_F(PlugInEnvironmentTest, HandlersKeepTheirStateAndAThrowingOneStopsNoOther)
{
    package("Watch", "watch",
            {{"handler", "first", counting},
             {"handler", "thrower", "new PlugIn.Handler(function (value, state) { state.count = 99; throw new Error('bad handler'); });"},
             {"handler", "third", counting}});
    Ref<zk::Object> quiet = make<zk::Object>();
    EXPECT_EQ(send(*quiet), 0); // nothing attached: the arguments are never made

    Ref<zk::Object> object = attach({"first", "thrower", "third"});
    EXPECT_EQ(send(*object), 1);
    EXPECT_EQ(send(*object), 1);
    std::vector<Ref<HandlerRegistration>> registrations = environment().registrations(*object, "changed");
    ASSERT_EQ(registrations.size(), 3u);
    EXPECT_EQ(registrations[0]->state().at("count").integerValue(), 12);
    EXPECT_EQ(registrations[0]->state().at("last").stringValue(), "payload");
    EXPECT_TRUE(registrations[1]->state().empty());
    EXPECT_EQ(registrations[2]->state().at("count").integerValue(), 12);
    std::vector<std::string> errors = errorLines();
    ASSERT_EQ(errors.size(), 4u); // two failures, each with where it was thrown
    EXPECT_NE(errors[0].find("bad handler"), std::string::npos);
    EXPECT_EQ(errors[1].rfind("    at ", 0), 0u);
}

TEST_F(PlugInEnvironmentTest, AnEndlessHandlerIsStoppedAndTheNextOneRuns)
{
    package("Watch", "watch",
            {{"handler", "spin", "new PlugIn.Handler(function () { for (;;) {} });"}, {"handler", "after", counting}});
    environment().context().setExecutionTimeLimit(0.2);
    Ref<zk::Object> object = attach({"spin", "after"});
    send(*object);
    EXPECT_EQ(environment().registrations(*object, "changed")[1]->state().at("count").integerValue(), 11);
    ASSERT_FALSE(errorLines().empty());
    EXPECT_NE(errorLines()[0].find("The script ran longer than 0.2 seconds and was stopped."), std::string::npos);
    // The runtime is usable afterwards.
    send(*object);
    EXPECT_EQ(environment().registrations(*object, "changed")[1]->state().at("count").integerValue(), 12);
}

TEST_F(PlugInEnvironmentTest, RemovingAPlugInEndsItsRegistrationsAndUpdatingKeepsThem)
{
    package("Watch", "watch", {{"handler", "first", counting}});
    package("Other", "other", {{"handler", "first", counting}});
    Ref<zk::Object> object = make<zk::Object>();
    environment().attachHandler(object, "changed", {"watch", "first"});
    environment().attachHandler(object, "changed", {"other", "first"});
    send(*object);

    // Updated on disk: the registration stays with its state and runs the
    // new code.
    write("Other.zkplugin/Resources/first.js",
          "new PlugIn.Handler(function (value, state) { state.count = state.count * 2; });");
    fs::remove_all(folder_ / "Watch.zkplugin");
    source_->rescan();
    std::vector<Ref<HandlerRegistration>> left = environment().registrations(*object, "changed");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->handlerReference().plugInIdentifier, "other");
    send(*object);
    EXPECT_EQ(left[0]->state().at("count").integerValue(), 22);
    EXPECT_TRUE(errorLines().empty());

    EXPECT_THROW(environment().attachHandler(object, "changed", {"watch", "first"}), ErrorResultValue);
}

TEST_F(PlugInEnvironmentTest, LoadingIssuesAreReportedOncePerChangeOfTheFile)
{
    write("Broken.zkplugin/manifest.json", "{\"identifier\": 3}");
    environment();
    auto issueLines = [&] {
        size_t count = 0;
        for (const Console::Entry& entry : environment().context().console().entries())
            count += entry.text.rfind("Error loading plug-in at file://", 0) == 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(issueLines(), 1u);
    source_->rescan();
    EXPECT_EQ(issueLines(), 1u);
    write("Broken.zkplugin/manifest.json", "{\"identifier\": 4}");
    fs::last_write_time(folder_ / "Broken.zkplugin/manifest.json", fs::file_time_type::clock::now() + std::chrono::hours(1));
    source_->rescan();
    EXPECT_EQ(issueLines(), 2u);
}

// A toolbar or menu stand-in: its items' environment, arguments and undo
// name, and the completions it was told of.
class Host : public PlugInActionControlType {
public:
    std::vector<Ref<PlugIn>> plugIns() const override { return query->allPlugIns(); }
    Environment* actionControlEnvironment(zk::Object&) const override { return environment; }
    std::vector<NativeValue> gatherControlArguments(zk::Object&) const override { return {NativeValue("selection")}; }
    std::string undoActionName(zk::Object&) const override { return "Sort Tasks"; }
    void didPerformAction(const ActionRepresentedObject& action, const Error* error) override
    {
        completions.push_back(action.archiveString() + (error ? " failed" : " ok"));
    }

    Ref<PlugInQuery> query;
    Environment* environment = nullptr;
    std::vector<std::string> completions;
};

TEST_F(PlugInEnvironmentTest, HostsValidateAndPerformTheirItemsInTheSendersEnvironment)
{
    package("Tools", "tools",
            {{"action", "sort",
              "var a = new PlugIn.Action(function (selection, sender) { console.log('sorted ' + selection); });"
              " a.validate = function (selection, sender) { return selection === 'selection' && sender !== null; }; a;"},
             {"action", "broken",
              "var a = new PlugIn.Action(function () { throw new Error('no'); });"
              " a.validate = function () { throw new Error('cannot tell'); }; a;"}});
    Ref<UndoManager> undo = make<UndoManager>();
    undo->setGroupsByEvent(false);
    Ref<Environment> env = make<Environment>(environment().plugInQuery(), make<Context>(builtInConfiguration(), "host"),
                                             undo.get());
    Host host;
    host.query = env->plugInQuery();
    Ref<zk::Object> sender = make<zk::Object>();

    // Without an environment for the sender nothing is enabled or run.
    EXPECT_FALSE(host.validate({"tools", "sort"}, *sender));
    ::testing::internal::CaptureStdout();
    host.perform({"tools", "sort"}, *sender);
    host.perform({"tools", "missing"}, *sender);
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Unable to determine scripting environment for sender "), std::string::npos) << printed;
    EXPECT_NE(printed.find("Unable to resolve reference tools"), std::string::npos) << printed;
    EXPECT_TRUE(host.completions.empty());

    host.environment = env.get();
    EXPECT_TRUE(host.validate({"tools", "sort"}, *sender));
    EXPECT_FALSE(host.validate({"tools", "missing"}, *sender));
    // A validation that throws disables the item and is reported once.
    EXPECT_FALSE(host.validate({"tools", "broken"}, *sender));
    size_t reported = 0;
    for (const Console::Entry& entry : env->context().console().entries())
        reported += entry.marker == Console::Marker::error && entry.text.find("cannot tell") != std::string::npos;
    EXPECT_EQ(reported, 1u);

    // Inside an open group, the group is named after the item.
    undo->beginUndoGrouping();
    undo->registerUndo([] {});
    host.perform({"tools", "sort"}, *sender);
    undo->endUndoGrouping();
    // Actions that change nothing leave the user's last step alone: a
    // failing one does not undo it, a succeeding one does not rename it.
    host.perform({"tools", "broken"}, *sender);
    host.perform({"tools", "sort"}, *sender);
    EXPECT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoActionName(), "Sort Tasks");
    EXPECT_EQ(host.completions, (std::vector<std::string>{"tools.sort ok", "tools.broken failed", "tools.sort ok"}));
    env->invalidate();
}

} // namespace
} // namespace zk::Ravlet

namespace zk::Ravlet {
namespace {

TEST_F(PlugInEnvironmentTest, AttachmentsAreStoredAsHandlerElementsAndReadBack)
{
    package("Watch", "watch", {{"handler", "first", counting}});
    Ref<zk::Object> object = attach({"first", "first"});
    send(*object);
    std::vector<Ref<HandlerRegistration>> registrations = environment().registrations(*object, "changed");
    registrations[1]->setState({}); // one with a state, one without

    Ref<VFXMLDocument> document = make<VFXMLDocument>("task");
    Error error;
    for (const Ref<HandlerRegistration>& registration : registrations)
        ASSERT_TRUE(Environment::archive(*registration, *document, &error)) << error.localizedDescription;
    EXPECT_EQ(document->xmlString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<task>\n  <handler event=\"changed\" plugin=\"watch\" "
              "handler=\"first\" state=\"{&quot;count&quot;:11,&quot;last&quot;:&quot;payload&quot;}\"/>\n"
              "  <handler event=\"changed\" plugin=\"watch\" handler=\"first\"/>\n</task>\n");

    // Read into another object: same handlers, same states, and the stored
    // reference is kept even for a plug-in that is not installed.
    Ref<VFXMLDocument> read = VFXMLDocument::withString(
        document->xmlString(), &error);
    ASSERT_TRUE(read);
    Ref<zk::Object> copy = make<zk::Object>();
    VFXMLCursor cursor(read);
    while (cursor.openNextChildElementNamed(Environment::handlerElementName)) {
        EXPECT_TRUE(environment().unarchive(copy, cursor, &error)) << error.localizedDescription;
        cursor.closeElement();
    }
    std::vector<Ref<HandlerRegistration>> restored = environment().registrations(*copy, "changed");
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0]->state().at("count").integerValue(), 11);
    EXPECT_EQ(restored[0]->state().at("last").stringValue(), "payload");
    EXPECT_TRUE(restored[1]->state().empty());
    EXPECT_EQ(restored[0]->handlerReference(), (PlugInItemReference{"watch", "first"}));
    send(*copy);
    EXPECT_EQ(environment().registrations(*copy, "changed")[0]->state().at("count").integerValue(), 12);
}

TEST_F(PlugInEnvironmentTest, AHandlerElementNeedsItsThreeAttributes)
{
    struct Case {
        std::string element;
        std::string failure; // empty: read
    };
    for (const Case& c : std::vector<Case>{
             {"<handler plugin='watch' handler='first'/>", "No \"event\" attribute found"},
             {"<handler event='changed' handler='first'/>", "No \"plugin\" attribute found"},
             {"<handler event='changed' plugin='watch'/>", "No \"handler\" attribute found"},
             {"<handler event='' plugin='gone' handler='first' state='[1]'/>", ""},
             {"<handler event='changed' plugin='watch' handler='first' state='not json'/>", ""},
         }) {
        Error error;
        Ref<VFXMLDocument> read = VFXMLDocument::withString(c.element, &error);
        ASSERT_TRUE(read) << c.element;
        Ref<zk::Object> object = make<zk::Object>();
        VFXMLCursor cursor(read);
        Ref<HandlerRegistration> registration = environment().unarchive(object, cursor, &error);
        if (c.failure.empty()) {
            ASSERT_TRUE(registration) << c.element;
            EXPECT_TRUE(registration->state().empty()) << c.element;
        } else {
            EXPECT_FALSE(registration) << c.element;
            EXPECT_EQ(error.domain, EnvironmentUnarchiveErrorDomain);
            EXPECT_EQ(error.code, UnarchiveMissingAttribute);
            EXPECT_EQ(error.localizedDescription, c.failure);
            EXPECT_TRUE(environment().handlerRegistry().registrations().empty());
        }
    }
}

} // namespace
} // namespace zk::Ravlet

#include "Ravlet/RepresentedObjects.h"

namespace zk::Ravlet {
namespace {

TEST_F(PlugInEnvironmentTest, PlugInObjectsShowTheirClassAndWhatTheyStandFor)
{
    package("Tools", "tools",
            {{"library", "text", "new PlugIn.Library(new Version('1.2.0'));"},
             {"action", "show",
              "new PlugIn.Action(function () { globalThis.kept = [this.plugIn, this]; console.log([String(this.plugIn), "
              "String(this), String(this.text), String(PlugIn.Action), String(PlugIn.Action.prototype), "
              "String(this instanceof PlugIn.Action), String(this.text instanceof PlugIn.Action), "
              "String(isNaN(this * 2))].join(' | ')); });"}});
    Error error;
    ASSERT_TRUE(environment().performAction("tools", "show", {}, &error)) << error.localizedDescription;
    EXPECT_EQ(environment().context().console().entries().back().text,
              "[object PlugIn: tools] | [object PlugIn.Action: tools/show] | [object PlugIn.Library: text v1.2] | "
              "[object PlugIn.ActionConstructor] | [object PlugIn.ActionPrototype] | true | false | true");

    // Updating the plug-in invalidates the objects a script kept.
    write("Tools.zkplugin/Resources/extra.js", "// touched");
    source_->rescan();
    EXPECT_EQ(environment().context().evaluateScript("kept.map(String).join(' | ')")->toString(),
              "[object PlugIn: INVALID PlugIn has been invalidated] | "
              "[object PlugIn.Action: INVALID PlugIn.Action has been unregistered]");
}

TEST_F(PlugInEnvironmentTest, ActionItemsFindTheirActionAtEachUse)
{
    package("Tools", "com.example.PlanTools",
            {{"action", "sortTasks", "new PlugIn.Action(function (x) { console.log('sorted ' + x); });"},
             {"action", "fail", "new PlugIn.Action(function () { throw new Error('no'); });"}});
    Ref<PlugIn> plugIn = environment().plugInQuery()->allPlugIns().front();
    std::map<std::string, Ref<ActionRepresentedObject>> items = actionNameToReference(*plugIn);
    ASSERT_EQ(items.size(), 2u);
    const ActionRepresentedObject& sort = *items.at("sortTasks");
    // Full stops of the identifier are kept: the text cannot be split back.
    EXPECT_EQ(sort.archiveString(), "com.example.PlanTools.sortTasks");

    std::vector<std::string> outcomes;
    auto done = [&](const Error* error) { outcomes.push_back(error ? error->localizedDescription : "ok"); };
    sort.performAction(environment(), {NativeValue(3)}, done);
    items.at("fail")->performAction(environment(), {}, done);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], "ok");
    EXPECT_NE(outcomes[1].find("no"), std::string::npos);
    EXPECT_EQ(environment().context().console().entries().front().text, "sorted 3");

    // Once the plug-in is gone, the item neither runs nor reports.
    fs::remove_all(folder_ / "Tools.zkplugin");
    source_->rescan();
    sort.performAction(environment(), {}, done);
    EXPECT_EQ(outcomes.size(), 2u);
}

} // namespace
} // namespace zk::Ravlet
