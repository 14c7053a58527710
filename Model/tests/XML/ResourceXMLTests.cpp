#include "Model/tests/PlanFixture.h"

#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <gtest/gtest.h>

using namespace zk;
using zk::test::PlanTest;

namespace {

std::string body(const Ref<VFXMLDocument>& document)
{
    std::string text = document->xmlString();
    return text.substr(text.find('\n') + 1);
}

Ref<VFXMLDocument> reparseResourceXML(const Ref<VFXMLDocument>& written)
{
    Error error;
    Ref<VFXMLDocument> read = VFXMLDocument::withString(written->xmlString(), &error);
    EXPECT_TRUE(read) << error.localizedDescription;
    return read;
}

Ref<VFXMLDocument> writtenList(const std::vector<Ref<ZKResource>>& resources)
{
    Ref<VFXMLDocument> document = make<VFXMLDocument>("resources");
    EXPECT_TRUE(ZKResource::writeXMLElementsFromResources(resources, document.get(), nullptr, nullptr));
    return document;
}

// Reads a resource list element by element through an identifier mapping,
// as a paste does; answers the first top resource.
Ref<ZKResource> readList(const Ref<VFXMLDocument>& document)
{
    std::map<int64_t, Ref<ZKResource>> mapping;
    auto resourceFor = [&](int64_t id) {
        Ref<ZKResource>& slot = mapping[id];
        if (!slot) {
            slot = make<ZKResource>();
            slot->setObjectId(id);
        }
        return slot;
    };
    VFXMLCursor cursor = document->cursor();
    Ref<ZKResource> top;
    while (cursor.openNextChildElementNamed("top-resource")) {
        if (!top)
            top = resourceFor(ZKResource::resourceIdForXMLCursor(cursor, "idref"));
        cursor.closeElement();
    }
    while (cursor.openNextChildElementNamed("resource")) {
        Ref<ZKResource> resource = resourceFor(ZKResource::resourceIdForXMLCursor(cursor, "id"));
        EXPECT_TRUE(resource->readContentsXML(cursor, &mapping, nullptr, nullptr));
        cursor.closeElement();
    }
    return top;
}

class ResourceXMLTest : public PlanTest {};

} // namespace

TEST_F(ResourceXMLTest, DefaultStaffWritesOnlyNameTypeAndIdentifier)
{
    Ref<ZKResource> ann;
    edit([&] {
        ann = addResource(ZKResourceType::StaffRank);
        ann->setName("Ann");
    });
    Ref<VFXMLDocument> document = make<VFXMLDocument>("resource");
    ASSERT_TRUE(ann->writeContentsXML(*document, nullptr, nullptr));
    EXPECT_EQ(body(document), "<resource id=\"" + ann->idRefString() +
                                  "\">\n  <name>Ann</name>\n  <type>Staff</type>\n</resource>\n");
}

TEST_F(ResourceXMLTest, GroupWithMembersRoundTripsWithTheSameBytes)
{
    Ref<ZKResource> team, ann, drill;
    edit([&] {
        team = addResource(ZKResourceType::GroupRank);
        team->setName("Team");
        ann = addResource(ZKResourceType::StaffRank, team);
        ann->setName("Ann");
        ann->setCostPerHour(40);
        ann->setCostPerUse(5);
        ann->setUnitsAvailable(0.5);
        ann->setEfficiency(0.75);
        ann->setEmailAddress(std::string("ann@example.invalid"));
        ann->setMissingAddressBookUUID(std::string("ABC-123"));
        ann->schedule()->removeHoursBetweenStart(0, 86400, 5);
        drill = addResource(ZKResourceType::EquipmentRank, team);
        drill->setName("Drill");
    });
    settle();
    Ref<VFXMLDocument> first = writtenList({ann, team});
    const std::string text = body(first);
    // One top resource (ann lies below team); elements sorted by identifier.
    EXPECT_EQ(first->rootElement()->children().size(), 4u) << text;
    EXPECT_NE(text.find("<top-resource idref=\"" + team->idRefString() + "\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<child-resource idref=\"" + drill->idRefString() + "\"/>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<cost-per-use>", text.find("<name>Team</name>")), text.find("<cost-per-use>5</cost-per-use>"))
        << "a group writes no costs of its own";
    EXPECT_NE(text.find("<schedule>\n      <schedule-day day-of-week=\"friday\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<address-book-uid>ABC-123</address-book-uid>"), std::string::npos) << text;

    Ref<ZKResource> back = readList(reparseResourceXML(first));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->childResources().size(), 2u);
    Ref<ZKResource> annBack = back->childResources()[0];
    EXPECT_EQ(annBack->name(), "Ann");
    EXPECT_EQ(annBack->unitsAvailable(), 0.5);
    EXPECT_EQ(annBack->missingAddressBookUUID(), std::optional<std::string>("ABC-123"));
    EXPECT_TRUE(annBack->schedule()->timeSpansForDayOfWeek(5).empty());
    EXPECT_EQ(back->childResources()[1]->resourceType(), ZKResourceType::equipment());
    EXPECT_EQ(writtenList({back})->xmlString(), first->xmlString());
}

TEST_F(ResourceXMLTest, PrototypesTakeIdentifiersByTypeAndUnknownTypesChangeNothing)
{
    struct Case {
        const char* type;
        int64_t id;
    } cases[] = {{"Staff", -2}, {"Equipment", -3}, {"Material", -4}, {"Group", -5}};
    for (const Case& c : cases) {
        Error error;
        Ref<VFXMLDocument> document = VFXMLDocument::withString(
            std::string("<resource id=\"r7\"><type>") + c.type + "</type></resource>", &error);
        Ref<ZKResource> prototype = make<ZKResource>();
        prototype->setIsPrototype(true);
        VFXMLCursor cursor = document->cursor();
        ASSERT_TRUE(prototype->readContentsXML(cursor, nullptr, nullptr));
        EXPECT_EQ(prototype->objectId(), c.id) << c.type;
    }
    Error error;
    Ref<VFXMLDocument> odd = VFXMLDocument::withString(
        "<resource><type>staff</type><units-available>nan</units-available><efficiency>x</efficiency></resource>",
        &error);
    Ref<ZKResource> resource = make<ZKResource>();
    VFXMLCursor cursor = odd->cursor();
    ASSERT_TRUE(resource->readContentsXML(cursor, nullptr, nullptr));
    EXPECT_EQ(resource->resourceType(), ZKResourceType::staff());
    EXPECT_EQ(resource->unitsAvailable(), 1.0) << "a value that is no number is passed over";
}

TEST_F(ResourceXMLTest, ChildResourceReferencesCannotMakeACycle)
{
    Error error;
    Ref<VFXMLDocument> document = VFXMLDocument::withString(
        R"(<resources><top-resource idref="r1"/>
           <resource id="r1"><type>Group</type><child-resource idref="r2"/></resource>
           <resource id="r2"><type>Group</type><child-resource idref="r1"/><child-resource idref="r2"/></resource>
           </resources>)",
        &error);
    ASSERT_TRUE(document) << error.localizedDescription;
    Ref<ZKResource> top = readList(document);
    ASSERT_TRUE(top);
    ASSERT_EQ(top->childResources().size(), 1u);
    EXPECT_TRUE(top->childResources()[0]->childResources().empty());
}

TEST_F(ResourceXMLTest, AssignmentsWriteUnitsAndSpecificsAndFailOnUnknownMembers)
{
    Ref<ZKTask> task;
    Ref<ZKResource> team, ann, bob;
    edit([&] {
        task = addTask(ZKTask::StandardTask);
        task->setEffort(8 * 3600);
        team = addResource(ZKResourceType::GroupRank);
        ann = addResource(ZKResourceType::StaffRank, team);
        bob = addResource(ZKResourceType::StaffRank, team);
    });
    settle();
    Ref<ZKAssignment> general = ZKAssignment::ghostAssignmentWithTask(task, 1.0, team);
    Ref<ZKAssignment> half = ZKAssignment::ghostAssignmentWithTask(task, 0.5, ann);
    general->addSpecificAssignment(half);
    general->addSpecificAssignment(ZKAssignment::ghostAssignmentWithTask(task, 1.0, bob));

    Ref<VFXMLDocument> first = make<VFXMLDocument>("assignment");
    ASSERT_TRUE(general->writeContentsXML(*first, nullptr, nullptr));
    EXPECT_EQ(body(first), "<assignment idref=\"" + team->idRefString() + "\">\n  <assignment idref=\"" +
                               ann->idRefString() + "\" units=\"0.5\"/>\n  <assignment idref=\"" +
                               bob->idRefString() + "\"/>\n</assignment>\n");

    Ref<ZKAssignment> back = ZKAssignment::ghostAssignmentWithTask(task, 1.0, team);
    VFXMLCursor cursor = reparseResourceXML(first)->cursor();
    Error error;
    ASSERT_TRUE(back->readContentsXML(cursor, nullptr, &error)) << error.localizedDescription;
    ASSERT_TRUE(back->specificAssignments());
    EXPECT_EQ(back->specificAssignments()->size(), 2u);
    Ref<VFXMLDocument> again = make<VFXMLDocument>("assignment");
    back->writeContentsXML(*again, nullptr, nullptr);
    EXPECT_EQ(again->xmlString(), first->xmlString());

    Ref<VFXMLDocument> missing = VFXMLDocument::withString(
        "<assignment idref=\"" + team->idRefString() + "\" units=\"2\"><assignment idref=\"" + ann->idRefString() +
            "\"/><assignment idref=\"r999\"/></assignment>",
        &error);
    Ref<ZKAssignment> failing = ZKAssignment::ghostAssignmentWithTask(task, 1.0, team);
    VFXMLCursor missingCursor = missing->cursor();
    EXPECT_FALSE(failing->readContentsXML(missingCursor, nullptr, &error));
    EXPECT_NE(error.localizedDescription.find("r999"), std::string::npos) << error.localizedDescription;
    EXPECT_EQ(failing->unitsAssigned(), 2.0);
}
