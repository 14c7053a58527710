#pragma once
// Tasks as a plain-text outline, one task per line:
//
//   - Pack the office @due(3/5/24)
//   	- Label boxes @defer(3/1/24) @done(3/2/24)
//   		A note line of the task above
//   Moving day:
//
// A dash starts a task line; nesting is by tabs (or groups of four
// blanks); tags ("@name" or "@name(value)") carry the due date, the start
// after date, the completion and an estimate; other lines are notes of the
// task above, and a line ending in ":" is a heading (a task whose title
// keeps the colon). " [x] " after the dash completes a task.

#include "Platform/Foundation/Object.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class ZKScenario;
class ZKTask;

// The task and its subtasks as outline text. Dates are written in the
// scenario's date format, and only for a scenario of real dates.
std::string taskPaperText(const ZKTask& task);
// Appends the task and its subtasks, each line after `prefix` (tabs).
void writeTaskPaperText(const ZKTask& task, const std::string& prefix, std::string& toString);

// New tasks read from outline text: the top-level tasks, each holding its
// subtasks. They belong to the scenario, whose date and duration formats
// read the tags, but have no place in its outline (the caller places them). Nesting deeper than
// the outline allows is kept at the deepest level allowed.
std::vector<Ref<ZKTask>> scanTaskPaperTasksFromString(std::string_view text, ZKScenario& inScenario);

// Splits one line into its title (the text outside tags) and tags (name to
// value; none for a tag without value). The line must not be empty.
void scanTaskPaperLine(std::string_view line, std::string& intoName,
                       std::map<std::string, std::optional<std::string>>* tags);

} // namespace zk
