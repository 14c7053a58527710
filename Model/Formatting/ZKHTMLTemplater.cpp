#include "Model/Formatting/ZKHTMLTemplater.h"

#include "Model/Formatting/ZKDateFormatter.h"
#include "Model/Formatting/ZKIdentityFormatter.h"
#include "Model/Formatting/ZKPercentageFormatter.h"
#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKAssignment.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKObject.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Diagnostics.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>

namespace zk {

namespace {

constexpr std::string_view tokenStart = "{@";
constexpr std::string_view tokenEnd = "@}";
constexpr std::array<std::string_view, 5> groupNames = {"ProjectTask", "Milestones", "Tasks", "Resources",
                                                        "Assignments"};

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Reads a template as a scanner that skips white space and line breaks in
// front of every piece it reads.
class TemplateScanner {
public:
    explicit TemplateScanner(std::string_view text) : text_(text) {}

    bool isAtEnd()
    {
        skip();
        return at_ >= text_.size();
    }
    // The text up to `marker` or the end; empty when `marker` follows.
    std::string_view scanUpTo(std::string_view marker)
    {
        skip();
        size_t end = text_.find(marker, at_);
        if (end == std::string_view::npos)
            end = text_.size();
        std::string_view piece = text_.substr(at_, end - at_);
        at_ = end;
        return piece;
    }
    bool scan(std::string_view marker)
    {
        skip();
        if (text_.substr(at_).substr(0, marker.size()) != marker)
            return false;
        at_ += marker.size();
        return true;
    }

private:
    void skip()
    {
        while (at_ < text_.size() && isWhitespace(text_[at_]))
            ++at_;
    }

    std::string_view text_;
    size_t at_ = 0;
};

// A text for a URL path: every byte but the unreserved characters and "/"
// percent-encoded, so the result is also safe inside an HTML attribute.
std::string percentEncodedTemplatePath(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

std::string noteText(ZKProjectItem& item)
{
    return ZKIdentityFormatter::identity()->stringForObjectValue(item.notesAllowingNil());
}

const ZKCostFormatter* costFormatterOf(const ZKScenario& scenario)
{
    const ZKProject* project = scenario.project();
    return project && project->selectedCurrency() ? &project->selectedCurrency()->displayFormatter() : nullptr;
}

const VFTimeSpanFormatter* durationFormatterOf(const ZKScenario& scenario)
{
    const ZKProject* project = scenario.project();
    return project ? &project->sharedDurationFormatter() : nullptr;
}

// Today in the short date style of the user's locale, without time.
std::string shortDateToday()
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale::getDefault()));
    if (!format)
        return {};
    icu::UnicodeString text;
    format->format(icu::Calendar::getNow(), text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

// The MIME type of stored picture data, from its first bytes.
const char* imageType(const Data& data)
{
    const auto startsWith = [&](std::initializer_list<unsigned char> bytes) {
        return data.size() >= bytes.size() && std::equal(bytes.begin(), bytes.end(), data.begin());
    };
    if (startsWith({0x89, 'P', 'N', 'G'}))
        return "image/png";
    if (startsWith({0xFF, 0xD8, 0xFF}))
        return "image/jpeg";
    if (startsWith({'G', 'I', 'F', '8'}))
        return "image/gif";
    return "image/tiff";
}

constexpr const char* icsIcon = "<img class=\"small-icon\" src=\"include/ics.png\" alt=\"iCalendar\"/>";

} // namespace

std::string ZKHTMLTemplater::exportNameForResource(const ZKResource& resource)
{
    std::string name = resource.name().empty() ? localizedModelText("Unnamed Resource") : resource.name();
    std::replace(name.begin(), name.end(), '/', ':');
    return std::to_string(resource.objectId()) + " " + name;
}

std::string ZKHTMLTemplater::stylesheetHTML() const
{
    if (!shouldEmbedStylesheet_) {
        const std::string url =
            stylesheetURL_ ? "file://" + percentEncodedTemplatePath(std::filesystem::absolute(*stylesheetURL_).string())
                           : std::string();
        return "<link rel=\"stylesheet\" href=\"" + safeHTMLStringForString(url) + "\" type=\"text/css\" />";
    }
    std::string sheet;
    if (stylesheetURL_) {
        std::ifstream in(*stylesheetURL_, std::ios::binary);
        if (in)
            sheet.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        else
            logWarning("HTML report: cannot read the style sheet " + stylesheetURL_->string());
    }
    return "<style type=\"text/css\">\n" + sheet + "\n</style>";
}

std::string ZKHTMLTemplater::calendarLinkString(const ZKResource& resource) const
{
    const std::string name = safeHTMLStringForString(resource.name());
    if (resource.assignments().empty())
        return formatLocalized(localizedModelText("No events for %@"), {name});
    return "<a href=\"calendars/" + percentEncodedTemplatePath(exportNameForResource(resource) + ".ics") + "\">" + icsIcon +
           formatLocalized(localizedModelText("Calendar for %@"), {name}) + "</a>";
}

std::string ZKHTMLTemplater::todoLinkString(const ZKResource& resource) const
{
    if (resource.isEquipment())
        return "&nbsp;";
    const std::string name = safeHTMLStringForString(resource.name());
    if (resource.assignments().empty())
        return formatLocalized(localizedModelText("No to-dos for %@"), {name});
    return "<a href=\"todos/" + percentEncodedTemplatePath(exportNameForResource(resource) + ".ics") + "\">" + icsIcon +
           formatLocalized(localizedModelText("To-do list for %@"), {name}) + "</a>";
}

std::string ZKHTMLTemplater::projectCalendarLinkString() const
{
    static constexpr const char* milestoneIcon =
        "<img class=\"icon\" src=\"include/milestone.png\" alt=\"iCalendar\" /><br />";
    if (actualScenario_ && !actualScenario_->milestones().empty())
        return "<a href=\"calendars/" + percentEncodedTemplatePath("0 " + projectTitle() + ".ics") + "\">" + milestoneIcon +
               safeHTMLStringForString(localizedModelText("Project Milestones")) + "</a>";
    return milestoneIcon + safeHTMLStringForString(localizedModelText("No Project Milestones"));
}

std::string ZKHTMLTemplater::resourcesTableRowsString() const
{
    if (!actualScenario_ || !actualScenario_->rootResource())
        return {};
    std::string rows;
    for (const Ref<ZKResource>& resource : actualScenario_->rootResource()->allResourcesButSelf()) {
        if (resource->isMaterial())
            continue;
        const std::string name = safeHTMLStringForString(resource->name());
        // The file names stand in attributes: escaped for HTML, so a name
        // with a quote cannot end the attribute.
        const std::string file = safeHTMLStringForString(exportNameForResource(*resource) + ".ics");
        rows += "<tr><td class=\"wrap\">" + name + "</td><td class=\"wrap\"><a href=\"calendars/" + file + "\">" +
                icsIcon + formatLocalized(localizedModelText("Calendar for %@"), {name}) + "</a></td>";
        if (resource->isEquipment())
            rows += "<td>&nbsp;</td></tr>";
        else
            rows += "<td class=\"wrap\"><a href=\"todos/" + file + "\">" + icsIcon +
                    formatLocalized(localizedModelText("To-do list for %@"), {name}) + "</a></td></tr>";
    }
    return rows;
}

std::string ZKHTMLTemplater::resourceImageHTML(const ZKResource& resource)
{
    Ref<ZKResourceImage> image = resource.image();
    if (!image || image->cardPicture().empty())
        return {};
    return std::string("<img src=\"data:") + imageType(image->cardPicture()) + ";base64," +
           base64EncodedString(image->cardPicture()) + "\"> ";
}

std::string ZKHTMLTemplater::dateText(const ZKDateTime* date, const ZKScenario& scenario) const
{
    if (!date)
        return {};
    Ref<ZKDateFormatter> formatter = make<ZKDateFormatter>();
    formatter->setScenario(const_cast<ZKScenario*>(&scenario));
    return formatter->stringForDate(date->nsDate());
}

std::string ZKHTMLTemplater::safeHTMLStringForString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string ZKHTMLTemplater::projectTitle() const
{
    const ZKProject* project = actualScenario_ ? actualScenario_->project() : nullptr;
    if (projectTitle_)
        return *projectTitle_;
    return project ? project->title() : std::string();
}

std::string ZKHTMLTemplater::resultingHTML()
{
    return recursiveReplaceWithTemplate(template_, nullptr, nullptr, nullptr);
}

std::string ZKHTMLTemplater::recursiveReplaceWithTemplate(std::string_view text, const Ref<ZKTask>& task,
                                                          const Ref<ZKResource>& resource,
                                                          const Ref<ZKAssignment>& assignment)
{
    std::string out;
    TemplateScanner scanner(text);
    while (!scanner.isAtEnd()) {
        out += scanner.scanUpTo(tokenStart);
        if (!scanner.scan(tokenStart))
            break;
        const std::string_view identifier = scanner.scanUpTo(tokenEnd);
        if (!scanner.scan(tokenEnd)) {
            out += "<p><pre>template error: token terminator '@}' not found</pre><p>";
            break;
        }
        if (std::find(groupNames.begin(), groupNames.end(), identifier) == groupNames.end()) {
            out += valueForIdentifier(identifier, task, resource, assignment);
            continue;
        }
        const std::string endToken = "{@/" + std::string(identifier) + "@}";
        const std::string_view body = scanner.scanUpTo(endToken);
        if (!scanner.scan(endToken)) {
            out += "<p><pre>template error: expected group tag terminator '" + safeHTMLStringForString(endToken) +
                   "' not found</pre><p>";
            break;
        }
        out += expandGroup(identifier, body, resource, assignment);
    }
    return out;
}

std::string ZKHTMLTemplater::expandGroup(std::string_view name, std::string_view body,
                                         const Ref<ZKResource>& resource, const Ref<ZKAssignment>& assignment)
{
    std::string out;
    if (!actualScenario_)
        return out;
    if (name == "ProjectTask") {
        out = recursiveReplaceWithTemplate(body, actualScenario_->rootTask(), resource, assignment);
    } else if (name == "Milestones") {
        // A copy: expanding a row may not change the list, but must not
        // invalidate the walk if it does.
        const std::vector<Ref<ZKTask>> milestones = actualScenario_->milestones();
        for (const Ref<ZKTask>& milestone : milestones)
            out += recursiveReplaceWithTemplate(body, milestone, resource, assignment);
    } else if (name == "Tasks") {
        appendTaskTemplate(body, actualScenario_->rootTask(), out);
        currentTask_ = nullptr;
    } else if (name == "Resources") {
        appendResourceTemplate(body, actualScenario_->rootResource(), out);
        currentResource_ = nullptr;
    } else if (name == "Assignments") {
        if (resource)
            appendAssignmentTemplate(body, resource, out);
        currentAssignment_ = nullptr;
    }
    return out;
}

void ZKHTMLTemplater::appendTaskTemplate(std::string_view body, const Ref<ZKTask>& task, std::string& out)
{
    if (!task)
        return;
    if (!matchingTasks_ || matchingTasks_->count(task.get())) {
        currentTask_ = task;
        out += recursiveReplaceWithTemplate(body, currentTask_, currentResource_, currentAssignment_);
    }
    if (const auto& children = task->children()) {
        const auto items = *children;
        for (const auto& child : items)
            appendTaskTemplate(body, Ref<ZKTask>(static_cast<ZKTask*>(child.get())), out);
    }
}

void ZKHTMLTemplater::appendResourceTemplate(std::string_view body, const Ref<ZKResource>& resource, std::string& out)
{
    if (!resource)
        return;
    if (resource->parent()) {
        currentResource_ = resource;
        out += recursiveReplaceWithTemplate(body, currentTask_, currentResource_, currentAssignment_);
    }
    for (const Ref<ZKResource>& member : resource->childResources())
        appendResourceTemplate(body, member, out);
}

void ZKHTMLTemplater::appendAssignmentTemplate(std::string_view body, const Ref<ZKResource>& resource,
                                               std::string& out)
{
    std::vector<Ref<ZKAssignment>> assignments = resource->assignments();
    std::stable_sort(assignments.begin(), assignments.end(),
                     [](const Ref<ZKAssignment>& a, const Ref<ZKAssignment>& b) {
                         return a->compareByTaskStartDate(*b) < 0;
                     });
    for (const Ref<ZKAssignment>& assignment : assignments) {
        currentAssignment_ = assignment;
        Ref<ZKTask> task = assignment->task();
        if (matchingTasks_ && !(task && task->hasDescendentInSet(*matchingTasks_)))
            continue;
        out += recursiveReplaceWithTemplate(body, currentTask_, currentResource_, currentAssignment_);
    }
}

std::string ZKHTMLTemplater::valueForIdentifier(std::string_view identifier, const Ref<ZKTask>& task,
                                                const Ref<ZKResource>& resource, const Ref<ZKAssignment>& assignment)
{
    if (identifier.starts_with("ApplyStyleSheet "))
        return stylesheetHTML();
    if (identifier == "Project Title")
        return safeHTMLStringForString(projectTitle());
    if (identifier == "Date")
        return safeHTMLStringForString(shortDateToday());
    if (identifier == "ResourceCalendarLink")
        return resource ? calendarLinkString(*resource) : std::string();
    if (identifier == "ResourceToDoLink")
        return resource ? todoLinkString(*resource) : std::string();
    if (identifier == "ResourceImage")
        return resource ? resourceImageHTML(*resource) : std::string();
    if (identifier == "ProjectCalendarLink")
        return projectCalendarLinkString();
    if (identifier == "ResourceData")
        return resourcesTableRowsString();
    static constexpr std::pair<std::string_view, std::string_view> reportPaths[] = {
        {"TaskReportPath", ".html"},
        {"ResourceReportPath", "Resources.html"},
        {"GanntChartPath", "Gantt.html"},
        {"ResourceTimelinePath", "Timeline.html"}};
    for (const auto& [name, suffix] : reportPaths) {
        if (identifier == name)
            return percentEncodedTemplatePath(projectTitle() + std::string(suffix));
    }
    if (identifier == "ProjectCalendarPath") {
        if (actualScenario_ && !actualScenario_->milestones().empty())
            return "calendars/" + percentEncodedTemplatePath("0 " + projectTitle() + ".ics");
        return "javascript:alert('" + safeHTMLStringForString(localizedModelText("No Project Milestones")) + "')";
    }
    if (identifier == ZKNotes) {
        Ref<ZKProjectItem> item = task;
        if (!item && assignment)
            item = assignment->task();
        if (!item)
            item = resource;
        return item ? safeHTMLStringForString(noteText(*item)) : std::string();
    }
    if (delegate_) {
        if (std::optional<std::string> html = delegate_->htmlForTemplater(*this, identifier))
            return *html;
    }
    return dataForIdentifier(identifier, task, resource, assignment);
}

std::string ZKHTMLTemplater::dataForIdentifier(std::string_view identifier, const Ref<ZKTask>& task,
                                               const Ref<ZKResource>& resource,
                                               const Ref<ZKAssignment>& assignment) const
{
    if (task) {
        std::string_view key = identifier;
        if (identifier == "Dependencies")
            key = ZKPrerequisiteNumbers;
        else if (identifier == "Total Cost")
            key = ZKTaskTotalCost;
        return safeHTMLStringForString(stringValueForIdentifier(key, *task));
    }
    if (assignment)
        return safeHTMLStringForString(stringValueForIdentifier(identifier, *assignment));
    if (resource) {
        if (identifier == ZKTime && resource->isGroup())
            return {};
        return safeHTMLStringForString(stringValueForIdentifier(identifier, *resource));
    }
    std::string text = actualScenario_ ? stringValueForIdentifier(identifier, *actualScenario_) : std::string();
    if (text.empty())
        return "<span class=\"data-missing\">" + safeHTMLStringForString(localizedModelText("None")) + "</span>";
    return safeHTMLStringForString(text);
}

std::string ZKHTMLTemplater::stringValueForIdentifier(std::string_view identifier, const ZKScenario& ofScenario) const
{
    if (identifier == "Project Title")
        return projectTitle();
    if (identifier == "Scenario Title" || identifier == ZKTitle)
        return ofScenario.name();
    if (identifier == "Duration") {
        const VFTimeSpanFormatter* formatter = durationFormatterOf(ofScenario);
        return formatter && ofScenario.rootTask()
                   ? formatter->stringForObjectValue(Value(ofScenario.rootTask()->duration()))
                   : std::string();
    }
    if (identifier == "Completion")
        return ofScenario.rootTask()
                   ? make<ZKPercentageFormatter>()->editingStringForObjectValue(Value(ofScenario.rootTask()->completed()))
                   : std::string();
    if (identifier == "Cost") {
        const ZKCostFormatter* formatter = costFormatterOf(ofScenario);
        return formatter && ofScenario.rootTask()
                   ? formatter->stringForObjectValue(ofScenario.rootTask()->totalCost())
                   : std::string();
    }
    if (identifier == "StartDate")
        return dateText(ofScenario.startDate().get(), ofScenario);
    if (identifier == "EndDate")
        return dateText(ofScenario.endDate().get(), ofScenario);
    if (identifier == ZKStartPlan || identifier == ZKEndPlan) {
        if (!comparisonScenario_)
            return {};
        Ref<ZKDateTime> date =
            identifier == ZKStartPlan ? comparisonScenario_->startDate() : comparisonScenario_->endDate();
        return dateText(date.get(), ofScenario);
    }
    if (identifier == ZKStartVariance || identifier == ZKEndVariance || identifier == "EndVariance") {
        const VFTimeSpanFormatter* formatter = durationFormatterOf(ofScenario);
        if (!comparisonScenario_ || !formatter || !ofScenario.rootTask())
            return {};
        const Value variance = ZKTask::valueForVarianceKey(identifier == ZKStartVariance ? "startDate" : "endDate",
                                                          *ofScenario.rootTask(), *comparisonScenario_);
        return variance.isNull() ? std::string() : formatter->stringForObjectValue(variance);
    }
    for (std::string_view deprecated : {"TaskReportName", "ResourceReportName", "MilestoneReportName",
                                        "ProjectCalendarName"}) {
        if (identifier != deprecated)
            continue;
        std::string replacement(identifier);
        replacement.replace(replacement.rfind("Name"), 4, "Path");
        logWarning(formatLocalized(
            "Deprecated identifier %@ referenced from HTML template.  This identifier is superceded by %@",
            {std::string(identifier), replacement}));
        return ofScenario.name();
    }
    return ZKIdentityFormatter::identity()->stringForObjectValue(ofScenario.valueForKey(identifier));
}

std::string ZKHTMLTemplater::stringValueForIdentifier(std::string_view identifier, ZKTask& ofTask) const
{
    const std::string key = ZKTask::keyForIdentifier(identifier);
    Value value;
    if (key.starts_with("comparison_") || key.starts_with("variance_") || key.starts_with("ev_")) {
        if (comparisonScenario_) {
            if (key.starts_with("comparison_"))
                value = ZKTask::valueForComparisonKey(key, ofTask, *comparisonScenario_);
            else if (key.starts_with("variance_"))
                value = ZKTask::valueForVarianceKey(key, ofTask, *comparisonScenario_);
            else
                value = ZKTask::valueForEarnedValueKey(key, ofTask, *comparisonScenario_);
        }
    } else if (identifier == ZKTitle && !ofTask.parent()) {
        value = Value(projectTitle());
    } else {
        value = ofTask.valueForKey(key);
    }
    return actualScenario_ ? actualScenario_->stringValueForObjectValue(value, identifier, ofTask) : std::string();
}

std::string ZKHTMLTemplater::stringValueForIdentifier(std::string_view identifier, ZKResource& ofResource) const
{
    if (!actualScenario_)
        return {};
    const Value value = ofResource.valueForKey(identifier);
    const ZKCostFormatter* costFormatter = costFormatterOf(*actualScenario_);
    const VFTimeSpanFormatter* durationFormatter = durationFormatterOf(*actualScenario_);
    if (!value.isNull()) {
        if (identifier == ZKAssignmentCost && costFormatter)
            return costFormatter->stringForObjectValue(value.doubleValue());
        if (identifier == ZKTime && durationFormatter)
            return durationFormatter->stringForObjectValue(value);
        if (identifier == ZKCompleted)
            return make<ZKPercentageFormatter>()->stringForObjectValue(value);
        return actualScenario_->stringValueForObjectValue(value, identifier, ofResource);
    }
    // Values the resource does not keep: sums over its assignments.
    if (identifier == ZKAssignmentCost && costFormatter) {
        double total = 0;
        for (const Ref<ZKAssignment>& assignment : ofResource.assignments())
            total += assignment->totalCost();
        return costFormatter->stringForObjectValue(total);
    }
    if (identifier == ZKTime && durationFormatter) {
        double total = 0;
        for (const Ref<ZKAssignment>& assignment : ofResource.assignments())
            total += assignment->totalDuration();
        return durationFormatter->stringForObjectValue(Value(total));
    }
    if (identifier == ZKStartDate || identifier == ZKEndDate) {
        const bool start = identifier == ZKStartDate;
        Ref<ZKDateTime> found;
        for (const Ref<ZKAssignment>& assignment : ofResource.assignments()) {
            Ref<ZKTask> task = assignment->task();
            Ref<ZKDateTime> date = task ? (start ? task->startDate() : task->endDate()) : nullptr;
            if (date && (!found || (start ? date->nsDate() < found->nsDate() : date->nsDate() > found->nsDate())))
                found = date;
        }
        return dateText(found.get(), *actualScenario_);
    }
    return {};
}

Value ZKHTMLTemplater::objectValueForIdentifier(std::string_view identifier, const ZKAssignment& ofAssignment) const
{
    if (identifier == ZKResourceName) {
        Ref<ZKResource> resource = ofAssignment.resource();
        return resource ? Value(resource->name()) : Value();
    }
    if (identifier == ZKAssignmentCost)
        return Value(ofAssignment.totalCost());
    if (identifier == ZKTime)
        return Value(ofAssignment.totalDuration());
    if (identifier == ZKEffort)
        return Value(ofAssignment.totalEffort());
    if (identifier == ZKResourceLevel) {
        Ref<ZKResource> resource = ofAssignment.resource();
        return resource ? resource->valueForKey(ZKResourceLevel) : Value();
    }
    return {};
}

std::string ZKHTMLTemplater::stringValueForIdentifier(std::string_view identifier,
                                                      const ZKAssignment& ofAssignment) const
{
    const Value value = objectValueForIdentifier(identifier, ofAssignment);
    if (value.isNull()) {
        Ref<ZKTask> task = ofAssignment.task();
        return task ? stringValueForIdentifier(identifier, *task) : std::string();
    }
    if (identifier == ZKAssignmentCost && actualScenario_) {
        if (const ZKCostFormatter* formatter = costFormatterOf(*actualScenario_))
            return formatter->stringForObjectValue(value.doubleValue());
    }
    if ((identifier == ZKTime || identifier == ZKEffort) && actualScenario_) {
        if (const VFTimeSpanFormatter* formatter = durationFormatterOf(*actualScenario_))
            return formatter->stringForObjectValue(value);
    }
    return ZKIdentityFormatter::identity()->stringForObjectValue(value);
}

} // namespace zk
