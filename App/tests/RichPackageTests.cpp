// A plan that uses every part of the package at once (all task types, a
// split task, constraints, estimates, specific assignments to group members,
// the four link kinds with work, elapsed and percentage leads, custom
// working time, a baseline, publishing data, a filter, two windows with
// their view states, page headers with attachment files) written as a folder
// and as a zip archive, read back and written again.

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKXMLValidation.h"
#include "App/ZKZarvik2Exporter.h"
#include "App/ZKZarvik2Importer.h"
#include "App/tests/AppTestSupport.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/Plan/ZKScenarioPlaceholder.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Model/ViewState/TYPageAdornment.h"
#include "Model/WorkTime/ZKCalendar.h"
#include "Model/WorkTime/ZKCalendarEvent.h"
#include "Model/WorkTime/ZKDuration.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Model/tests/PlanFixture.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/VFFileWrapper.h"
#include "Platform/Foundation/VFTimeSpan.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Platform/Unzip/VUUnzipArchive.h"
#include "Platform/Unzip/VUZipArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zk {
namespace {

namespace fs = std::filesystem;

constexpr double hour = 3600;

using test::bytes;

std::string text(const Data& data)
{
    return std::string(data.begin(), data.end());
}

Ref<ZKDateTime> at(int64_t dayNumber, double hours)
{
    return make<ZKDateTime>(dayNumber, hours * hour);
}

ZKPageAdornmentAttachment variableAttachment(std::string identifier)
{
    ZKPageAdornmentAttachment attachment;
    attachment.variableIdentifier = std::move(identifier);
    return attachment;
}

ZKPageAdornmentAttachment fileAttachment(std::string name, std::optional<Data> contents,
                                         std::optional<fs::path> externalURL = std::nullopt)
{
    ZKPageAdornmentAttachment attachment;
    attachment.fileName = std::move(name);
    attachment.fileContents = std::move(contents);
    attachment.externalURL = std::move(externalURL);
    return attachment;
}

std::string dateText(const Ref<ZKDateTime>& date)
{
    return date ? std::to_string(date->dayNumber()) + "+" + std::to_string(date->timeOfDay()) : std::string("-");
}

// The working time, rates and capacity of each resource of the tree. A
// calendar without events holds nothing (the model makes them on demand),
// so it is left out.
void dumpWorkingTime(ZKResource& resource, std::ostringstream& out)
{
    out << "  '" << resource.name() << "' units=" << resource.unitsAvailable()
        << " efficiency=" << resource.efficiency() << " use=" << resource.costPerUse()
        << " hour=" << resource.costPerHour() << " hours=" << resource.schedule()->standardHoursString();
    for (const auto& calendar : resource.schedule()->calendars()) {
        if (calendar->events().empty())
            continue;
        out << " [" << calendar->name();
        for (const auto& event : calendar->events())
            out << " '" << event->title() << "' " << dateText(event->start()) << "-" << dateText(event->end());
        out << "]";
    }
    out << " from=" << dateText(resource.startOfSchedule()) << " to=" << dateText(resource.endOfSchedule()) << "\n";
    for (const auto& member : resource.childResources())
        dumpWorkingTime(*member, out);
}

// Everything of the plan that a package holds, one line per item: the plan
// dump of the model tests with every scenario loaded, then what it leaves
// out (dates, working time, publishing data, filters, page headers and
// footers with their files, and the windows, front first).
std::string richDump(ZKDocument& document)
{
    RunLoop::main().runUntilIdle();
    ZKProject& project = *document.project();
    for (const Ref<ZKScenarioPlaceholder>& placeholder : project.scenarioPlaceholders())
        placeholder->scenarioInProject(project);
    RunLoop::main().runUntilIdle();
    std::ostringstream out;
    out << test::dumpPlan(project);
    const auto date = dateText;
    for (const Ref<ZKScenarioPlaceholder>& placeholder : project.scenarioPlaceholders()) {
        ZKScenario& scenario = *placeholder->scenarioIfLoaded();
        out << "scenario '" << scenario.name() << "' " << scenario.scenarioUUID() << " start "
            << date(scenario.startDate()) << " fixedEnd=" << scenario.hasFixedEndDate() << "\n";
        std::function<void(const ZKTask&)> dates = [&](const ZKTask& task) {
            out << "  dates#" << task.objectId() << " " << date(task.startDate()) << " " << date(task.endDate())
                << "\n";
            if (const auto& children = task.children())
                for (const auto& child : *children)
                    dates(static_cast<const ZKTask&>(*child));
        };
        dates(*scenario.rootTask());
        dumpWorkingTime(*scenario.rootResource(), out);
    }
    for (const Ref<ZKPublishSubscribeAction>& action : project.publishingActions()) {
        out << "action " << action->className() << " "
            << text(propertyListData(Value(action->propertyList()), PropertyListFormat::XML)) << " cached "
            << text(action->cachedData().value_or(Data())) << "\n";
    }
    for (const auto& [id, filter] : project.filters())
        out << "filter " << id << " '" << filter->name() << "' "
            << (filter->predicate() ? filter->predicate()->predicateFormat() : "-") << "\n";
    if (const Ref<TYPageAdornment>& adornment = project.pageAdornment()) {
        VFXMLDocument xml("adornment");
        adornment->writeContentsXML(xml, nullptr, nullptr);
        out << xml.xmlString();
        for (const auto& [page, types] : adornment->pageHeadersAndFootersByPageIdentifier())
            for (const auto& [type, fields] : types)
                for (const auto& [location, field] : fields)
                    for (const ZKPageAdornmentAttachment& attachment : field->attachments())
                        out << page << "/" << type << "/" << location << " '" << attachment.variableIdentifier
                            << "' '" << attachment.fileName << "' "
                            << text(attachment.fileContents.value_or(Data())) << " linked="
                            << attachment.externalURL.has_value() << "\n";
    }
    for (const Ref<ZKWindowController>& window : document.windowControllers()) {
        const auto nameOf = [](const Ref<ZKScenario>& scenario) { return scenario ? scenario->name() : "-"; };
        VFXMLDocument xml("window");
        window->persistentWindowState()->writeContentsXML(xml, nullptr, nullptr);
        out << "window editing '" << nameOf(window->editingScenario()) << "' comparing '"
            << nameOf(window->comparisonScenario()) << "' filter "
            << (window->currentFilter() ? window->currentFilter()->name() : "-") << "\n"
            << xml.xmlString();
    }
    return out.str();
}

// The lines that differ first, for failure messages of long dumps.
std::string firstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected), b(actual);
    std::string lineA, lineB;
    for (int line = 1;; ++line) {
        const bool moreA = bool(std::getline(a, lineA));
        const bool moreB = bool(std::getline(b, lineB));
        if (!moreA && !moreB)
            return "no difference";
        if (lineA != lineB || moreA != moreB)
            return "line " + std::to_string(line) + ":\n  expected: " + (moreA ? lineA : "(end)") +
                   "\n  actual:   " + (moreB ? lineB : "(end)");
    }
}

// Every regular file of a folder wrapper by its path inside the folder.
void collectFiles(const VFFileWrapper& folder, const std::string& prefix, std::map<std::string, Data>& into)
{
    for (const auto& [name, member] : folder.fileWrappers()) {
        if (member->isDirectory())
            collectFiles(*member, prefix + name + "/", into);
        else
            into[prefix + name] = member->regularFileContents();
    }
}

std::map<std::string, Data> filesOfZip(const Data& zip)
{
    Error error;
    Ref<VUUnzipArchive> archive = VUUnzipArchive::archiveWithData(zip, &error);
    EXPECT_TRUE(archive) << error.description();
    std::map<std::string, Data> files;
    if (archive)
        for (const VUUnzipArchive::Entry& entry : archive->entries())
            if (!entry.isDirectory)
                files[entry.name] = *archive->dataForEntry(entry, &error);
    return files;
}

// Runs xmllint on a file against a schema; its exit status and output.
std::pair<int, std::string> runXmllint(const fs::path& schema, const fs::path& file)
{
    return test::runMergingOutput({"xmllint", "--noout", "--nonet", "--relaxng", schema.string(), file.string()});
}

class RichPackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zk-rich-package-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        document_ = make<ZKDocument>();
        buildPlan();
    }
    void TearDown() override
    {
        document_ = nullptr;
        RunLoop::main().runUntilIdle();
        fs::remove_all(folder_);
    }

    void edit(const std::function<void()>& change)
    {
        UndoManager& undo = *document_->undoManager();
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
        RunLoop::main().runUntilIdle();
    }

    Ref<ZKTask> addTask(ZKScenario& scenario, uint64_t type, const std::string& title, const Ref<ZKTask>& parent,
                        double effortHours = 0)
    {
        Ref<ZKTask> task = scenario.newTaskOfType(type);
        task->setTitle(title);
        parent->insertObject(task, parent->countOfChildren());
        if (effortHours > 0)
            task->setEffort(effortHours * hour);
        return task;
    }

    Ref<ZKResource> addResource(ZKScenario& scenario, uint64_t rank, const std::string& name,
                                const Ref<ZKResource>& parent = nullptr)
    {
        Ref<ZKResource> resource = scenario.newResourceOfType(rank);
        resource->setName(name);
        const Ref<ZKResource>& into = parent ? parent : scenario.rootResource();
        into->insertObject(resource, into->countOfChildren());
        return resource;
    }

    void buildPlan();

    fs::path folder_;
    Ref<ZKDocument> document_;
};

void RichPackageTest::buildPlan()
{
    ZKProject& project = *document_->project();
    Ref<ZKScenario> actual = project.actualScenario();
    const int64_t monday = Calendar::daysFromCivil(2027, 3, 1);
    edit([&] {
        project.setTitle("Bridge repair");
        actual->setStartDate(at(monday, 8));
    });

    Ref<ZKResource> crew, ann, bob, crane, concrete;
    edit([&] {
        crew = addResource(*actual, ZKResourceType::GroupRank, "Crew");
        ann = addResource(*actual, ZKResourceType::StaffRank, "Ann", crew);
        bob = addResource(*actual, ZKResourceType::StaffRank, "Bob", crew);
        crane = addResource(*actual, ZKResourceType::EquipmentRank, "Crane");
        concrete = addResource(*actual, ZKResourceType::MaterialRank, "Concrete");
        ann->setCostPerHour(42);
        bob->setUnitsAvailable(0.5);
        crane->setCostPerUse(300);
    });
    // Working time: the plan's Friday ends at noon; Ann also works Saturday
    // mornings, takes a holiday and works one evening of overtime.
    edit([&] {
        ZKSchedule& plan = *actual->rootResource()->schedule();
        plan.beginScheduleChanges();
        plan.removeHoursBetweenStart(13 * hour, 17 * hour, 5);
        plan.finishedScheduleChanges();
        ZKSchedule& own = *ann->schedule();
        own.beginScheduleChanges();
        own.addHoursBetweenStart(8 * hour, 12 * hour, 6);
        auto holiday = make<ZKCalendarEvent>();
        holiday->setStart(at(monday + 9, 0));
        holiday->setEnd(at(monday + 10, 0));
        holiday->setTitle("Holiday");
        own.timeOffCalendar()->addEvent(holiday);
        auto evening = make<ZKCalendarEvent>();
        evening->setStart(at(monday + 2, 18));
        evening->setEnd(at(monday + 2, 21));
        evening->setTitle("Late shift");
        own.overtimeCalendar()->addEvent(evening);
        own.finishedScheduleChanges();
    });

    Ref<ZKTask> works, survey, demolish, pour, paint, inspection, supervision, clean;
    std::vector<Ref<ZKTask>> chain;
    edit([&] {
        const Ref<ZKTask>& root = actual->rootTask();
        works = addTask(*actual, ZKTask::Group, "Works", root);
        survey = addTask(*actual, ZKTask::StandardTask, "Survey", works, 12);
        demolish = addTask(*actual, ZKTask::StandardTask, "Demolish deck", works, 24);
        pour = addTask(*actual, ZKTask::StandardTask, "Pour deck", works, 16);
        paint = addTask(*actual, ZKTask::StandardTask, "Paint railings", works, 16);
        inspection = addTask(*actual, ZKTask::Milestone, "Inspection", works);
        supervision = addTask(*actual, ZKTask::StandardTask, "Supervision", works);
        clean = addTask(*actual, ZKTask::StandardTask, "Clean site", works, 4);
        // Estimates, priority, an ALAP task and a note of user data.
        survey->setMinEffortEstimate(8 * hour);
        survey->setExpectedEffortEstimate(12 * hour);
        survey->setMaxEffortEstimate(20 * hour);
        survey->setPriority(800);
        survey->setUserData(std::string("North pier"), "Site");
        clean->setScheduleType(ZKTask::AsLateAsPossible);
        // Constraints: no earlier than, no later than (on the end), a lock.
        pour->setNoEarlierThanConstraintDate(at(monday + 3, 8));
        inspection->setNoLaterThanConstraintDate(at(monday + 30, 17));
        inspection->setNoLaterThanConstrainedTaskEnd(1);
        demolish->setStartLockedDate(at(monday + 1, 8));
        // Specific assignments: the crew's work split among its members.
        Ref<ZKAssignment> general = ZKAssignment::assignmentWithTask(demolish, 1.5, crew);
        general->addSpecificAssignment(ZKAssignment::ghostAssignmentWithTask(demolish, 1.0, ann));
        general->addSpecificAssignment(ZKAssignment::ghostAssignmentWithTask(demolish, 0.5, bob));
        ZKAssignment::assignmentWithTask(survey, 1.0, ann);
        ZKAssignment::assignmentWithTask(pour, 1.0, crane);
        ZKAssignment::assignmentWithTask(pour, 20, concrete);

        VFTimeSpan oneDay;
        oneDay.setDays(1);
        oneDay.setElapsed(true);
        ZKDependency::dependencyWithPrerequisite(survey, demolish, ZKDependency::FinishToStart)
            ->setLeadTimeDuration(ZKDuration::withWork(4 * hour));
        ZKDependency::dependencyWithPrerequisite(demolish, pour, ZKDependency::FinishToStart)
            ->setLeadTimeDuration(ZKDuration::withElapsed(oneDay));
        ZKDependency::dependencyWithPrerequisite(pour, paint, ZKDependency::StartToStart)->setLeadTimePercentage(50);
        ZKDependency::dependencyWithPrerequisite(paint, inspection, ZKDependency::FinishToStart);
        ZKDependency::dependencyWithPrerequisite(survey, supervision, ZKDependency::StartToStart);
        ZKDependency::dependencyWithPrerequisite(pour, supervision, ZKDependency::FinishToFinish);

        // Every kind with every lead form, between tasks of a chain whose
        // links only point forward.
        Ref<ZKTask> links = addTask(*actual, ZKTask::Group, "Links", root);
        for (int n = 0; n < 6; ++n)
            chain.push_back(addTask(*actual, ZKTask::StandardTask, "Step " + std::to_string(n), links, 4));
        VFTimeSpan twoHoursElapsed;
        twoHoursElapsed.setHours(-2);
        twoHoursElapsed.setElapsed(true);
        int pair = 0;
        for (int32_t kind : {ZKDependency::StartToStart, ZKDependency::StartToFinish, ZKDependency::FinishToStart,
                             ZKDependency::FinishToFinish}) {
            for (int form = 0; form < 3; ++form, ++pair) {
                // The pairs (i, j), i < j, in order.
                int i = 0, j = 1;
                for (int k = 0; k < pair; ++k)
                    if (++j == 6)
                        j = ++i + 1;
                Ref<ZKDependency> link = ZKDependency::dependencyWithPrerequisite(chain[size_t(i)], chain[size_t(j)],
                                                                                  kind);
                if (form == 0)
                    link->setLeadTimeDuration(ZKDuration::withWork((pair % 2 ? -1 : 2) * hour));
                else if (form == 1)
                    link->setLeadTimeDuration(ZKDuration::withElapsed(twoHoursElapsed));
                else
                    link->setLeadTimePercentage(pair % 2 ? 25 : -10);
            }
        }
    });
    // Types that take their span from links or dates come last.
    edit([&] { supervision->setTaskType(ZKTask::Hammock); });
    // The painters stop after their first day and come back two days later.
    const int64_t paintDay = paint->startDate()->dayNumber();
    edit([&] { ASSERT_TRUE(paint->splitAtDate(at(paintDay, 17), at(paintDay + 3, 8), false)); });
    ASSERT_TRUE(paint->isSplitTask());

    // A baseline of its own.
    Ref<ZKScenario> baseline = make<ZKScenario>();
    edit([&] { project.addScenario(baseline); });
    edit([&] {
        baseline->setName("Baseline");
        addTask(*baseline, ZKTask::StandardTask, "Survey", baseline->rootTask(), 8);
        addTask(*baseline, ZKTask::Milestone, "Inspection", baseline->rootTask());
    });

    // Publishing data of an action this program does not know: kept as read.
    Ref<ZKPublishSubscribeAction> action = ZKPublishSubscribeAction::actionWithProject(
        &project, ValueDictionary{{"class", Value(std::string("ZKExampleFeedAction"))},
                                  {"uuid", Value(std::string("feed-1"))},
                                  {"active", Value(std::string("YES"))},
                                  {"server", Value(std::string("https://example.com/feed"))}});
    ASSERT_TRUE(action);
    action->loadCachedData(bytes("<cached feed state/>"));
    project.setPublishingActions({action});

    Ref<ZKFilter> late = ZKFilter::filterWithPredicate(Predicate::predicateWithFormat("priority > 500", nullptr));
    late->setName("Urgent");
    edit([&] { project.addFilter(late); });

    // Page headers: text, a page-number variable and an embedded logo on
    // the master page; a linked file on the first page's footer, which the
    // save embeds.
    const fs::path stamp = folder_ / "stamp.png";
    std::ofstream(stamp) << "stamp bytes";
    Ref<TYPageAdornment> adornment = make<TYPageAdornment>(&project);
    adornment->setHeaderTopMargin(24);
    adornment->setShouldMirrorMargins(true);
    Ref<ZKPageAdornmentText> header = make<ZKPageAdornmentText>("Page ", adornment->newBaseStyleForLocation("center"));
    header->appendAttachment(variableAttachment("pageNumber"));
    header->appendString(" of the plan ");
    header->appendAttachment(fileAttachment("logo.png", bytes("logo bytes")));
    adornment->setValue(header, TYPAHeadersIdentifier, TYPACenterHeaderFooterName, TYPAMasterPagePageIdentifier);
    Ref<ZKPageAdornmentText> footer = make<ZKPageAdornmentText>("", adornment->newBaseStyleForLocation("left"));
    footer->appendAttachment(fileAttachment("stamp.png", std::nullopt, stamp));
    adornment->setValue(footer, TYPAFootersIdentifier, TYPALeftHeaderFooterName, TYPAFirstPagePageIdentifier);
    adornment->setCustomHeadersAndFootersAreActive(true, TYPAFirstPagePageIdentifier);
    project.setPageAdornment(adornment);

    // Two windows: the front one compares with the baseline through the
    // filter and shows every view's state; the other is plain.
    auto front = make<ZKPersistentWindowState>();
    front->setFrame({40, 60, 1200, 800});
    front->setEditingScenarioId(actual->scenarioUUID());
    front->setComparisonScenarioId(baseline->scenarioUUID());
    front->setCurrentFilterId(late->filterId());
    front->setActiveViewType(ZKPersistentWindowState::resourceViewType);
    front->setStatusDisplayFormat(ZKPersistentWindowState::extendedStatusDisplay);
    front->setIsOverviewVisible(true);
    front->setShouldDrawFolded(true);
    auto gantt = make<ZKPersistentGanttViewState>();
    gantt->setActiveColumnIdentifiers(std::vector<std::string>{"Title", "Effort"});
    gantt->setExpandedItemsIDRefsSet(ZKPersistentViewState::IDRefSet{works->idRefString()});
    gantt->setScaleWidths(ValueDictionary{{"days", 24.0f}});
    gantt->setSelectedScale("days");
    gantt->setShowCriticalPath(true);
    front->setGanttViewState(gantt);
    auto resources = make<ZKPersistentResourceViewState>();
    resources->setTimelineViewVisibleRect({0, 0, 900, 400});
    front->setResourceViewState(resources);
    front->setCalendarViewState(make<ZKPersistentCalendarViewState>());
    auto network = make<ZKPersistentPertViewState>();
    network->setTaskTableTemplate("[title]");
    network->setShowCriticalPath(true);
    front->setPertViewState(network);
    auto back = make<ZKPersistentWindowState>();
    back->setFrame({0, 0, 640, 480});
    back->setEditingScenarioId(actual->scenarioUUID());
    for (const Ref<ZKPersistentWindowState>& state : {back, front}) {
        Ref<ZKWindowController> window = make<ZKWindowController>();
        window->setPersistentWindowState(state);
        document_->addWindowController(window);
    }
    RunLoop::main().runUntilIdle();
    document_->undoManager()->removeAllActions();
}

TEST_F(RichPackageTest, FolderFormReadsBackEqualAndWritesAgainToTheSameBytes)
{
    const fs::path first = folder_ / "Bridge.zklx";
    Error error;
    ASSERT_TRUE(document_->writeToPath(first, ZKZarvik2DocumentType, &error)) << error.description();
    const std::string written = richDump(*document_);
    // The linked footer file was embedded by the save.
    EXPECT_NE(written.find("'stamp.png' stamp bytes linked=0"), std::string::npos) << written;

    Ref<ZKDocument> read = ZKDocument::openDocument(first, &error);
    ASSERT_TRUE(read) << error.description();
    const std::string readBack = richDump(*read);
    EXPECT_TRUE(readBack == written) << firstDifference(written, readBack);
    ASSERT_EQ(read->windowControllers().size(), 2u);
    const Ref<ZKWindowController>& front = read->windowControllers().front();
    ASSERT_TRUE(front->comparisonScenario());
    EXPECT_EQ(front->comparisonScenario()->name(), "Baseline");
    ASSERT_TRUE(front->currentFilter());
    EXPECT_EQ(front->currentFilter()->name(), "Urgent");

    const fs::path second = folder_ / "Again.zklx";
    ASSERT_TRUE(read->writeToPath(second, ZKZarvik2DocumentType, &error)) << error.description();
    std::map<std::string, Data> a, b;
    collectFiles(*VFFileWrapper::readFromPath(first, &error), "", a);
    collectFiles(*VFFileWrapper::readFromPath(second, &error), "", b);
    EXPECT_TRUE(a.count("pageAttachments/logo.png") && a.count("pageAttachments/stamp.png"));
    EXPECT_NE(text(a["__TOC.xml"]).find("<file name=\"logo.png\"/>"), std::string::npos);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, contents] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_EQ(text(b[name]), text(contents)) << name;
    }
}

TEST_F(RichPackageTest, ZipFormReadsBackEqualAndWritesAgainTheSameMembers)
{
    ZKZarvik2Exporter exporter;
    Error error;
    std::optional<Data> zip = exporter.zipDataForDocument(*document_, &error);
    ASSERT_TRUE(zip) << error.description();
    const std::string written = richDump(*document_);

    Ref<ZKDocument> read = make<ZKDocument>(ZKDocument::Unfilled{});
    ZKZarvik2Importer importer;
    ASSERT_TRUE(importer.loadIntoDocument(*read, *zip, &error)) << error.description();
    const std::string readBack = richDump(*read);
    EXPECT_TRUE(readBack == written) << firstDifference(written, readBack);

    std::optional<Data> again = ZKZarvik2Exporter().zipDataForDocument(*read, &error);
    ASSERT_TRUE(again) << error.description();
    std::map<std::string, Data> a = filesOfZip(*zip), b = filesOfZip(*again);
    EXPECT_TRUE(a.count("pageAttachments/logo.png") && a.count("pageAttachments/stamp.png"));
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, contents] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_EQ(text(b[name]), text(contents)) << name;
    }
}

TEST_F(RichPackageTest, WrittenMembersSatisfyTheSchemas)
{
    const fs::path path = folder_ / "Bridge.zklx";
    Error error;
    ASSERT_TRUE(document_->writeToPath(path, ZKZarvik2DocumentType, &error)) << error.description();
    if (runXmllint("/dev/null", "/dev/null").first == 127)
        GTEST_SKIP() << "xmllint is not installed: the written members were not checked against the schemas";
    int checked = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string name = entry.path().filename().string();
        const char* schema = name == "__TOC.xml" ? "Project" : name == "__changelog.xml" ? "ChangeLog" : "Scenario";
        std::optional<fs::path> schemaFile = schemaPath(schema);
        ASSERT_TRUE(schemaFile) << schema;
        auto [status, output] = runXmllint(*schemaFile, entry.path());
        EXPECT_EQ(status, 0) << name << ":\n" << output;
        ++checked;
    }
    // The table of contents, the change log and both scenarios.
    EXPECT_EQ(checked, 4);
}

TEST_F(RichPackageTest, ValidationOnSaveLogsEachMembersOutcomeAndChangesNothing)
{
    const fs::path plain = folder_ / "Plain.zklx";
    const fs::path validated = folder_ / "Validated.zklx";
    Error error;
    ASSERT_TRUE(document_->writeToPath(plain, ZKZarvik2DocumentType, &error)) << error.description();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(Value(true), "ValidateXMLOnSave");
    std::vector<ScopedLogCapture::Line> lines;
    {
        ScopedLogCapture capture;
        EXPECT_TRUE(document_->writeToPath(validated, ZKZarvik2DocumentType, &error)) << error.description();
        lines = capture.lines();
    }
    defaults.removeObjectForKey("ValidateXMLOnSave");
    std::string log;
    int validates = 0;
    for (const ScopedLogCapture::Line& line : lines) {
        log += line.message + "\n";
        validates += line.message == "xml validates";
    }
    // Both scenarios, the change log and the table of contents.
    EXPECT_EQ(validates, 4) << log;
    EXPECT_EQ(log.find("fails to validate"), std::string::npos) << log;

    std::map<std::string, Data> a, b;
    collectFiles(*VFFileWrapper::readFromPath(plain, &error), "", a);
    collectFiles(*VFFileWrapper::readFromPath(validated, &error), "", b);
    EXPECT_EQ(a, b);
}

// Attachment names come from the file: only single file names inside the
// package's attachments folder are read.
TEST_F(RichPackageTest, PageAttachmentsReadOnlyListedSingleNamesOfTheirFolder)
{
    ZKZarvik2Exporter exporter;
    Error error;
    std::optional<Data> zip = exporter.zipDataForDocument(*document_, &error);
    ASSERT_TRUE(zip) << error.description();
    std::map<std::string, Data> files = filesOfZip(*zip);
    // The logo moves one folder down, and the table of contents lists it
    // there as well as under its own name.
    std::string toc = text(files["__TOC.xml"]);
    const std::string list = "<file name=\"logo.png\"/>";
    ASSERT_NE(toc.find(list), std::string::npos);
    toc.replace(toc.find(list), list.size(), "<file name=\"deep/logo.png\"/><file name=\"logo.png\"/>");
    files["__TOC.xml"] = bytes(toc);
    files["pageAttachments/deep/logo.png"] = files["pageAttachments/logo.png"];
    files.erase("pageAttachments/logo.png");
    VUZipArchive changed;
    for (const auto& [name, contents] : files)
        ASSERT_TRUE(changed.appendData(contents, name, SystemDate(0), &error)) << name;
    std::optional<Data> changedZip = changed.close(&error);
    ASSERT_TRUE(changedZip);

    Ref<ZKDocument> read = make<ZKDocument>(ZKDocument::Unfilled{});
    ZKZarvik2Importer importer;
    ASSERT_TRUE(importer.loadIntoDocument(*read, *changedZip, &error)) << error.description();
    const std::string dump = richDump(*read);
    // The logo keeps its name but has no bytes; the stamp is read.
    EXPECT_NE(dump.find("'logo.png'  linked=0"), std::string::npos) << dump;
    EXPECT_NE(dump.find("'stamp.png' stamp bytes linked=0"), std::string::npos) << dump;
}

} // namespace
} // namespace zk
