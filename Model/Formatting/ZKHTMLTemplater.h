#pragma once
// Fills an HTML report template with the data of a plan. Tokens stand
// between "{@" and "@}": an identifier is replaced by a value, a group name
// ("ProjectTask", "Milestones", "Tasks", "Resources", "Assignments") repeats
// its body up to "{@/Name@}" for each row, with that row as the context of
// the identifiers inside.
//
// Every text that comes from the plan (titles, names, notes, values) is
// HTML-escaped, so a task titled "<script>" shows as that text. Only the
// delegate's answers are inserted as they are: they are HTML already.
//
// Made for one report, configured, asked once for resultingHTML(). Main
// thread only.

#include "Model/Plan/ZKProjectItem.h"
#include "Platform/Foundation/Object.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

class ZKAssignment;
class ZKDateTime;
class ZKHTMLTemplater;
class ZKResource;
class ZKScenario;
class ZKTask;

class ZKHTMLTemplaterDelegate {
public:
    // Ready-made HTML for an identifier, or none when the delegate does not
    // know it.
    virtual std::optional<std::string> htmlForTemplater(const ZKHTMLTemplater& templater, std::string_view withTag) = 0;

protected:
    ~ZKHTMLTemplaterDelegate() = default;
};

class ZKHTMLTemplater : public Object {
public:
    const std::string& templateText() const { return template_; }
    void setTemplate(std::string text) { template_ = std::move(text); }
    const Ref<ZKScenario>& actualScenario() const { return actualScenario_; }
    void setActualScenario(Ref<ZKScenario> scenario) { actualScenario_ = std::move(scenario); }
    // The baseline of comparison, variance and earned-value identifiers.
    const Ref<ZKScenario>& comparisonScenario() const { return comparisonScenario_; }
    void setComparisonScenario(Ref<ZKScenario> scenario) { comparisonScenario_ = std::move(scenario); }
    // The tasks the task and assignment rows are written for; none means
    // every task.
    const std::optional<ZKProjectItem::ItemSet>& matchingTasks() const { return matchingTasks_; }
    void setMatchingTasks(std::optional<ZKProjectItem::ItemSet> tasks) { matchingTasks_ = std::move(tasks); }
    // The style sheet of "ApplyStyleSheet": embedded as a style element (the
    // default) or linked.
    bool shouldEmbedStylesheet() const { return shouldEmbedStylesheet_; }
    void setShouldEmbedStylesheet(bool embed) { shouldEmbedStylesheet_ = embed; }
    const std::optional<std::filesystem::path>& stylesheetURL() const { return stylesheetURL_; }
    void setStylesheetURL(std::optional<std::filesystem::path> url) { stylesheetURL_ = std::move(url); }
    // The plan's title as its document shows it (the file's name for a plan
    // without a title); none uses the project's title.
    void setProjectTitle(std::optional<std::string> title) { projectTitle_ = std::move(title); }
    // Not owned: the caller outlives the templater.
    ZKHTMLTemplaterDelegate* delegate() const { return delegate_; }
    void setDelegate(ZKHTMLTemplaterDelegate* delegate) { delegate_ = delegate; }

    // The template expanded without a current row.
    std::string resultingHTML();

    // --- Plain-text values (not escaped)
    std::string stringValueForIdentifier(std::string_view identifier, const ZKScenario& ofScenario) const;
    std::string stringValueForIdentifier(std::string_view identifier, ZKTask& ofTask) const;
    std::string stringValueForIdentifier(std::string_view identifier, ZKResource& ofResource) const;
    // The assignment's own values ("Resource", "Resources Cost", "Time",
    // "Effort"); none for any other identifier.
    Value objectValueForIdentifier(std::string_view identifier, const ZKAssignment& ofAssignment) const;
    // Those values as text, else the value of the assignment's task.
    std::string stringValueForIdentifier(std::string_view identifier, const ZKAssignment& ofAssignment) const;

    // "12 Design Team": the resource's identifier and name ("/" made ":"),
    // the name of its calendar and to-do files.
    static std::string exportNameForResource(const ZKResource& resource);

    // The text with the characters that are markup in HTML ("&", "<", ">",
    // the quotes) written as entity references.
    static std::string safeHTMLStringForString(std::string_view text);

private:
    std::string recursiveReplaceWithTemplate(std::string_view text, const Ref<ZKTask>& task,
                                             const Ref<ZKResource>& resource, const Ref<ZKAssignment>& assignment);
    std::string expandGroup(std::string_view name, std::string_view body, const Ref<ZKResource>& resource,
                            const Ref<ZKAssignment>& assignment);
    void appendTaskTemplate(std::string_view body, const Ref<ZKTask>& task, std::string& out);
    void appendResourceTemplate(std::string_view body, const Ref<ZKResource>& resource, std::string& out);
    void appendAssignmentTemplate(std::string_view body, const Ref<ZKResource>& resource, std::string& out);
    std::string valueForIdentifier(std::string_view identifier, const Ref<ZKTask>& task,
                                   const Ref<ZKResource>& resource, const Ref<ZKAssignment>& assignment);
    std::string dataForIdentifier(std::string_view identifier, const Ref<ZKTask>& task,
                                  const Ref<ZKResource>& resource, const Ref<ZKAssignment>& assignment) const;
    std::string projectTitle() const;
    std::string stylesheetHTML() const;
    std::string calendarLinkString(const ZKResource& resource) const;
    std::string todoLinkString(const ZKResource& resource) const;
    std::string projectCalendarLinkString() const;
    std::string resourcesTableRowsString() const;
    static std::string resourceImageHTML(const ZKResource& resource);
    std::string dateText(const ZKDateTime* date, const ZKScenario& scenario) const;

    std::string template_;
    Ref<ZKScenario> actualScenario_;
    Ref<ZKScenario> comparisonScenario_;
    std::optional<ZKProjectItem::ItemSet> matchingTasks_;
    bool shouldEmbedStylesheet_ = true;
    std::optional<std::filesystem::path> stylesheetURL_;
    ZKHTMLTemplaterDelegate* delegate_ = nullptr;
    std::optional<std::string> projectTitle_;
    Ref<ZKTask> currentTask_;
    Ref<ZKResource> currentResource_;
    Ref<ZKAssignment> currentAssignment_;
};

} // namespace zk
