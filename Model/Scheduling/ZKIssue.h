#pragma once
// A scheduling problem attached to a task: not an error that stops
// anything, but a note that the plan shows in its issue list. Each issue
// knows its task (weakly; the task's list holds the issue), whether it is an
// error or a warning, the kind by which whole groups are removed at once, a
// one-line description and a long description: an HTML page from the
// library's "ViolationsInfo" resource folder, filled with the task's values,
// whose "zkaction:" links name actions the issue carries out on the plan.
//
// Issues are never stored with the plan; their producers make them again.
// Create them through issueForTask (it hands the issue to the task), never
// by adding the same object to two tasks. Main thread only.

#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class ZKDateTime;
class ZKTask;

class ZKIssue : public Object {
public:
    enum IssueType : int32_t { ErrorIssue = 0, WarningIssue = 1 };

    explicit ZKIssue(ZKTask& task);
    ~ZKIssue() override;

    // A new issue of class T for the task, already added to the task's list.
    template <class T, class TaskT, class... Args>
    static Ref<T> issueForTask(TaskT& task, Args&&... args);

    // The task the issue belongs to; null once the task is gone.
    Ref<ZKTask> task() const;

    // 0 for an error, 1 for a warning. Subclasses answer these five; the
    // base records a not-reached trace and answers a neutral value.
    virtual int32_t type() const;
    virtual std::string issueKind() const;
    virtual std::string shortDescription() const;
    // The page's file name without its ".html"; none in the base.
    virtual std::optional<std::string> longDescriptionHTMLFile() const;
    // Fills the page's placeholders with the class's values; the base
    // answers the page unchanged.
    virtual std::string resultHTMLStringForRawHTMLString(const std::string& raw) const;
    // Runs the action a "zkaction:" link names (the text after the colon);
    // an action the class does not know does nothing.
    virtual void performAction(std::string_view action);
    // Only issues that answer true come back through undo; every other kind
    // is produced again by its check.
    virtual bool shouldBeRegisteredForUndo() const;

    // The filled page and, in baseURL when given, the folder it came from
    // (a "file://" address ending in "/"). A page that cannot be read is
    // logged and replaced by "<h1>HTML Missing</h1>".
    std::string longDescriptionHTMLAndBaseURL(std::string* baseURL) const;
    // The "Blank" page, unfilled, shown when no issue is selected.
    static std::string noViolationsHTMLAndBaseURL(std::string* baseURL);

    // Errors before warnings: negative, zero or positive.
    int compareByType(const ZKIssue& other) const;
    // A date as the long descriptions show it, in the task's scenario; "" for
    // none.
    std::string stringForDate(const Ref<ZKDateTime>& date) const;
    // The same for any scenario (null: the shared calendar's form):
    // "T+5d 08:00" in a plan with generic dates, else "2024-03-04 08:00".
    static std::string stringForDate(const Ref<ZKDateTime>& date, const class ZKScenario* inScenario);

    // Where the pages live: the "ViolationsInfo" folder of the library's
    // resources. Set by an installed application; tests and builds from the
    // source tree use the folder beside the sources.
    static std::string violationsInfoDirectory();
    static void setViolationsInfoDirectory(std::string directory);

    // Escapes &, <, >, " and ' so that a title or name from a plan is shown
    // as text in a page and never becomes markup or a link.
    static std::string escapeHTML(std::string_view text);
    // Fills a resource text: "%N$@", "%N$d" (N from 1) and "%@" / "%d" (the
    // next argument) take the arguments as given; "%%" is a percent sign.
    // Any other '%' and any placeholder without an argument stay as they
    // are, so a resource text can never read past the arguments. The
    // arguments are inserted verbatim: escape what is not markup first.
    static std::string fillTemplate(std::string_view format, const std::vector<std::string>& arguments);
    // Localizes from the "ZarvikModel" table with the text as key.
    static std::string localized(std::string_view text);

protected:
    // The task's undo manager, or null.
    class UndoManager* taskUndoManager() const;
    // The task's escaped title; "" without a task.
    std::string escapedTaskTitle() const;

private:
    Weak<ZKTask> nonretainedTask_;
};

// The task is a template parameter so that this header needs only the
// declaration of ZKTask (which includes this header).
template <class T, class TaskT, class... Args>
Ref<T> ZKIssue::issueForTask(TaskT& task, Args&&... args)
{
    Ref<T> issue = make<T>(task, std::forward<Args>(args)...);
    task.addIssue(issue);
    return issue;
}

} // namespace zk
