#pragma once
// Writes a scenario's Gantt chart as a PNG image.

#include <string>

namespace zk {

class ZKScenario;

// The whole chart at 2 pixels per point; false (with a message on stderr)
// when the file cannot be written.
bool writeGanttImage(ZKScenario& scenario, const std::string& path);

} // namespace zk
