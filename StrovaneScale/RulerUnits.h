#pragma once
// The process-wide list of ruler units: rulers offer every registered unit
// by name, with its abbreviation, its size in points and the cycles by which
// the marks are subdivided when zooming in (step-down) and grouped when
// zooming out (step-up).

#include <optional>
#include <string>
#include <vector>

namespace zk {

struct RulerUnit {
    std::string name;
    std::string abbreviation;
    double pointsPerUnit;
    std::vector<float> stepUpCycle;
    std::vector<float> stepDownCycle;
};

// Adds the unit, or replaces the one of the same name.
void registerRulerUnit(RulerUnit unit);
std::optional<RulerUnit> rulerUnitNamed(const std::string& name);

} // namespace zk
