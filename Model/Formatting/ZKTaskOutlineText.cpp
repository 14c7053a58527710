#include "Model/Formatting/ZKTaskOutlineText.h"

#include "Model/Formatting/ZKDateFormatter.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKProjectItem.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"

#include <cassert>
#include <utility>

namespace zk {

namespace {

// --- Writing

std::string dateText(ZKScenario& scenario, const ZKDateTime& date)
{
    return sharedDateFormatterForScenario(scenario).stringForDate(date.nsDate());
}

void writeTask(const ZKTask& task, const std::string& prefix, std::string& out)
{
    out += prefix + "- " + task.title();
    if (Ref<ZKScenario> scenario = task.scenario(); scenario && !scenario->hasGenericDates()) {
        Ref<ZKDateTime> end = task.endDate();
        if (end)
            out += " @due(" + dateText(*scenario, *end) + ")";
        if (const Ref<ZKDateTime>& after = task.noEarlierThanConstraintDate())
            out += " @defer(" + dateText(*scenario, *after) + ")";
        if (end && task.fullyCompleted())
            out += " @done(" + dateText(*scenario, *end) + ")";
    }
    out += '\n';
    if (task.hasNote()) {
        const std::string note = task.noteString();
        size_t start = 0;
        while (true) {
            size_t end = note.find('\n', start);
            std::string_view line(note.data() + start, (end == std::string::npos ? note.size() : end) - start);
            // A note line that would read back as a task line gets an en
            // dash in place of its dash.
            if (line.substr(0, 2) == "- ")
                out += prefix + "\t\u2013 " + std::string(line.substr(2)) + "\n";
            else
                out += prefix + "\t" + std::string(line) + "\n";
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        out += '\n';
    }
    for (const Ref<ZKTask>& child : task.childTasks())
        writeTask(*child, prefix + "\t", out);
}

// --- Reading

// An indentation: whole levels, then the blanks of a level begun.
using Indent = std::pair<size_t, size_t>;

struct Level {
    Indent minimum;
    std::vector<Ref<ZKTask>> tasks;
    bool sawTaskLine = false;
};

// One line taken apart: its indentation (a dash adds a level), whether it
// is a task line and its box, and the text after them.
struct Line {
    Indent indent {0, 0};
    bool dash = false;
    bool boxDone = false;
    std::string_view text;
};

Line parseLine(std::string_view line)
{
    Line parsed;
    size_t at = 0;
    while (at < line.size()) {
        char c = line[at];
        if (c == '\t') {
            ++parsed.indent.first;
            parsed.indent.second = 0;
        } else if (c == ' ') {
            if (++parsed.indent.second == 4) {
                ++parsed.indent.first;
                parsed.indent.second = 0;
            }
        } else {
            break;
        }
        ++at;
    }
    if (at < line.size() && line[at] == '-') {
        ++at;
        parsed.dash = true;
        ++parsed.indent.first;
        if (line.substr(at, 5) == " [x] ") {
            parsed.boxDone = true;
            at += 5;
        } else if (line.substr(at, 5) == " [ ] ") {
            at += 5;
        }
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
    }
    parsed.text = line.substr(at);
    return parsed;
}

Ref<ZKDateTime> parsedDate(ZKScenario& scenario, const std::string& text)
{
    Value value;
    if (!sharedDateFormatterForScenario(scenario).getObjectValue(&value, text, nullptr) || !value.isDate())
        return nullptr;
    return make<ZKDateTime>(value.dateValue());
}

Ref<ZKTask> makeTask(const Line& line, ZKScenario& scenario)
{
    std::string title;
    std::map<std::string, std::optional<std::string>> tags;
    scanTaskPaperLine(line.text, title, &tags);
    // The task belongs to the scenario (its values are the scenario's to
    // keep) but has no place in its outline until the caller gives it one.
    Ref<ZKTask> task = make<ZKTask>();
    task->setScenario(&scenario);
    task->setTitle(title);
    for (const auto& [name, value] : tags) {
        if (!value)
            continue;
        if (name == "estimate") {
            if (ZKProject* project = scenario.project())
                if (std::optional<VFTimeSpan> span = project->sharedDurationFormatter().timeSpanValueForString(*value)) {
                    const double seconds = span->floatValueInSeconds();
                    task->setDuration(seconds);
                    // A task not yet placed has no dates to fit the duration
                    // into; its effort, which its duration follows, takes it.
                    if (task->duration() != seconds)
                        task->setEffort(seconds);
                }
        } else if (name == "due") {
            if (Ref<ZKDateTime> date = parsedDate(scenario, *value)) {
                task->setNoLaterThanConstraintDate(date);
                task->setNoLaterThanConstrainedTaskEnd(1);
            }
        } else if (name == "defer") {
            if (Ref<ZKDateTime> date = parsedDate(scenario, *value)) {
                task->setNoEarlierThanConstraintDate(date);
                task->setNoEarlierThanConstrainedTaskEnd(0);
            }
        } else if (name == "done") {
            task->setFullyCompleted(true);
        }
    }
    if (line.boxDone)
        task->setFullyCompleted(true);
    return task;
}

void addNote(const Ref<ZKTask>& task, std::string_view line)
{
    std::string note = task->hasNote() ? task->noteString() + "\n" : std::string();
    note += line;
    task->setNotes(Value(note));
}

// Ends the deepest level: its tasks become the children of the last task
// of the level above, or its own tasks when it has none yet.
void closeLevel(std::vector<Level>& levels)
{
    Level done = std::move(levels.back());
    levels.pop_back();
    Level& outer = levels.back();
    if (done.tasks.empty())
        return;
    if (outer.tasks.empty()) {
        for (Ref<ZKTask>& task : done.tasks)
            outer.tasks.push_back(std::move(task));
        return;
    }
    const Ref<ZKTask>& parent = outer.tasks.back();
    for (const Ref<ZKTask>& task : done.tasks)
        parent->addChildTask(task);
}

// U+00A0, the horizontal space other than blanks and tabs that ends a tag.
bool isNoBreakSpace(std::string_view line, size_t at)
{
    return at + 1 < line.size() && static_cast<unsigned char>(line[at]) == 0xC2 &&
           static_cast<unsigned char>(line[at + 1]) == 0xA0;
}

} // namespace

void scanTaskPaperLine(std::string_view line, std::string& intoName,
                       std::map<std::string, std::optional<std::string>>* tags)
{
    assert(!line.empty());
    intoName.clear();
    size_t at = 0;
    while (at < line.size()) {
        size_t tag = line.find(" @", at);
        if (tag == std::string_view::npos) {
            intoName += line.substr(at);
            break;
        }
        size_t nameStart = tag + 2;
        size_t nameEnd = nameStart;
        while (nameEnd < line.size() && line[nameEnd] != ' ' && line[nameEnd] != '\t' && line[nameEnd] != '(' &&
               line[nameEnd] != ')' && line[nameEnd] != '\n' && line[nameEnd] != '\r' &&
               !isNoBreakSpace(line, nameEnd))
            ++nameEnd;
        if (nameEnd == nameStart) {
            // " @" with no name is no tag: it stays in the title.
            intoName += line.substr(at, nameStart - at);
            at = nameStart;
            continue;
        }
        intoName += line.substr(at, tag - at);
        std::optional<std::string> value;
        size_t next = nameEnd;
        if (next < line.size() && line[next] == '(') {
            size_t close = line.find(')', next + 1);
            value = std::string(line.substr(next + 1, (close == std::string_view::npos ? line.size() : close) - next - 1));
            next = close == std::string_view::npos ? line.size() : close + 1;
        }
        if (tags)
            (*tags)[std::string(line.substr(nameStart, nameEnd - nameStart))] = std::move(value);
        at = next;
    }
}

std::vector<Ref<ZKTask>> scanTaskPaperTasksFromString(std::string_view text, ZKScenario& inScenario)
{
    // The levels of nesting read so far, outermost first; each keeps the
    // tasks read at its indentation and whether a task line came there.
    std::vector<Level> levels(1);
    size_t flattened = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view raw = text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        Line line = parseLine(raw);
        if (line.text.empty()) {
            // A lone dash makes no task, but counts as a task line seen.
            if (line.dash)
                levels.back().sawTaskLine = true;
            continue;
        }
        while (true) {
            Level& level = levels.back();
            if (line.dash)
                level.sawTaskLine = true;
            if (!line.dash && level.sawTaskLine) {
                std::string title;
                scanTaskPaperLine(line.text, title, nullptr);
                if (title.empty() || title.back() != ':') {
                    // A note of the last task read at this depth; dropped
                    // when there is none.
                    if (!level.tasks.empty())
                        addNote(level.tasks.back(), line.text);
                    break;
                }
            }
            if (line.indent < level.minimum && levels.size() > 1) {
                closeLevel(levels);
                continue;
            }
            if (line.indent > level.minimum) {
                if (levels.size() < ZKProjectItem::maximumOutlineDepth) {
                    levels.push_back(Level{line.indent, {}, false});
                    continue;
                }
                // Deeper than an outline can hold: kept at the deepest level.
                ++flattened;
            }
            levels.back().tasks.push_back(makeTask(line, inScenario));
            break;
        }
    }
    while (levels.size() > 1)
        closeLevel(levels);
    if (flattened > 0)
        logWarning(std::to_string(flattened) + " outline lines lay deeper than " +
                   std::to_string(ZKProjectItem::maximumOutlineDepth) +
                   " levels; they were kept at the deepest level");
    return std::move(levels.front().tasks);
}

std::string taskPaperText(const ZKTask& task)
{
    std::string text;
    writeTaskPaperText(task, "", text);
    return text;
}

void writeTaskPaperText(const ZKTask& task, const std::string& prefix, std::string& toString)
{
    writeTask(task, prefix, toString);
}

} // namespace zk
