#pragma once
// A scenario stand-in and a concrete project item for the model object and
// item tree tests: the scenario owns an undo manager (explicit groups), a
// style context with base and note styles, and a difference engine that
// records how often it is told of changes.

#include "Model/Plan/ZKProjectItem.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/DifferenceEngine/VDDifferenceEngine.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Style/VSStyleContext.h"

#include <sstream>
#include <string>
#include <vector>

namespace zk::test {

class CountingEngine : public VDDifferenceEngine {
public:
    void objectWillChange(VDObject& object) override
    {
        ++willCount;
        VDDifferenceEngine::objectWillChange(object);
    }
    void objectDidChange(VDObject& object) override
    {
        ++didCount;
        VDDifferenceEngine::objectDidChange(object);
    }
    int willCount = 0;
    int didCount = 0;
};

class FakeScenario : public ZKScenario {
public:
    FakeScenario()
    {
        undo->setGroupsByEvent(false);
        indentation = make<VSStyleAttribute>("item-child-indentation", Value(0.0));
        context = make<VSStyleContext>(undo, nullptr, "namedStyles",
                                       std::vector<Ref<VSStyleAttribute>>{
                                           Ref<VSStyleAttribute>(&VSStyleAttribute::fontSize()), indentation});
        base = make<VSStyle>(context.get());
        note = make<VSStyle>(context.get());
    }

    UndoManager* undoManager() const override { return hasUndo ? undo.get() : nullptr; }
    bool isInvalid() const override { return invalid; }
    bool isActualScenario() const override { return actual; }
    VSStyleContext* styleContext() const override { return context.get(); }
    Ref<VSStyle> baseStyle() const override { return base; }
    Ref<VSStyle> noteStyle() const override { return note; }

    Ref<UndoManager> undo = make<UndoManager>();
    Ref<VSStyleAttribute> indentation;
    Ref<VSStyleContext> context;
    Ref<VSStyle> base;
    Ref<VSStyle> note;
    Ref<CountingEngine> engine = make<CountingEngine>();
    std::vector<std::string> keys{"Owner", "Budget"};
    bool hasUndo = true;
    bool invalid = false;
    bool actual = true;
};

// An item with a title and one non-group attribute ("effort"), like a task.
class TestItem : public ZKProjectItem {
    ZK_DECLARE_PROPERTY_TABLE()
public:
    explicit TestItem(std::string title = {}, int64_t id = 0) : title_(std::move(title)) { setObjectId(id); }

    UndoManager* undoManager() const override
    {
        Ref<ZKScenario> s = scenario();
        return s ? s->undoManager() : nullptr;
    }
    std::vector<std::string> userDataKeys() const override { return fake() ? fake()->keys : std::vector<std::string>(); }
    KeySet userDataKeySet() const override
    {
        std::vector<std::string> k = userDataKeys();
        return KeySet(k.begin(), k.end());
    }
    std::string subclassLocalizedTypeForUndo() const override { return "Task"; }
    VDDifferenceEngine* differenceEngine() const override { return fake() ? fake()->engine.get() : nullptr; }
    KeySet nonGroupAttributeIdentifiers() const override { return {"effort"}; }

    std::string title() const override { return title_; }
    void setTitle(const std::string& title) override
    {
        if (title == title_)
            return;
        willChangeValueForKey("title");
        Ref<TestItem> self(this);
        registerInverse([self, old = title_] { self->setTitle(old); });
        title_ = title;
        didChangeValueForKey("title");
    }
    double effort() const { return effort_; }
    void setEffort(double effort)
    {
        willChangeValueForKey("effort");
        effort_ = effort;
        didChangeValueForKey("effort");
    }
    Ref<ZKDateTime> due() const { return due_; }
    void setDue(Ref<ZKDateTime> due) { due_ = std::move(due); }

    int positionNotices = 0;
    int childrenNotices = 0;
    void positionDidChange() override
    {
        ++positionNotices;
        ZKProjectItem::positionDidChange();
    }
    void childrenDidChange() override { ++childrenNotices; }

private:
    FakeScenario* fake() const { return static_cast<FakeScenario*>(scenario().get()); }

    std::string title_;
    double effort_ = 8;
    Ref<ZKDateTime> due_;
};

inline const PropertyTable& TestItem::classPropertyTable()
{
    static const PropertyTable table =
        PropertyTable::Builder<TestItem>("TestItem", &ZKProjectItem::classPropertyTable())
            .property("title", &TestItem::title, [](TestItem& o, const Value& v) { o.setTitle(v.stringValue()); })
            .property("effort", &TestItem::effort, &TestItem::setEffort)
            .property("due", [](const TestItem& o) { return boxDateTime(o.due()); },
                      [](TestItem& o, const Value& v) { o.setDue(dateTimeFromValue(v)); })
            .build();
    return table;
}

inline Ref<TestItem> item(const std::string& title, int64_t id = 0)
{
    return make<TestItem>(title, id);
}

// The whole tree below `root` in one text: every item's title, identifier,
// group state, parent link, user data, note, style values and attachments.
// A child whose parent pointer is not the item listing it is marked "!".
inline void dumpItem(const ZKProjectItem& item, const ZKProjectItem* expectedParent, int depth, std::ostringstream& out)
{
    out << std::string(size_t(depth) * 2, ' ') << item.title() << "#" << item.objectId();
    if (item.parent().get() != expectedParent)
        out << "!";
    out << (item.isGroup() ? " group" : "") << (item.scenario() ? "" : " no-scenario");
    if (item.userData()) {
        for (const auto& [key, value] : *item.userData())
            out << " " << key << "=" << value;
    }
    if (item.hasNote())
        out << " note=" << item.noteString();
    if (const Ref<VSStyle>& style = item.storedStyle()) {
        for (const auto& [key, value] : style->locallyDefinedValues())
            out << " style." << key << "=" << value.doubleValue();
    }
    out << " attachments=" << item.attachments().size();
    out << " effort=" << static_cast<const TestItem&>(item).effort() << "\n";
    if (item.children()) {
        for (const auto& child : *item.children())
            dumpItem(*child, &item, depth + 1, out);
    }
}

inline std::string dump(const ZKProjectItem& root)
{
    std::ostringstream out;
    dumpItem(root, root.parent().get(), 0, out);
    return out.str();
}

} // namespace zk::test
