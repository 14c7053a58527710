#pragma once
// The small icons a Gantt row shows beside its left label: a page for a
// task with a note, a warning disc for a task with issues. Images are
// shared by every row, one per kind, theme and backing scale.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"

namespace zk {

class Image;

enum class ZKIndicatorIconKind { Note, Issue };

// The icons' size in points.
Size indicatorIconSize();
// The icon at `scale` pixels a point, for a light or a dark chart
// background. At most a few scales are kept; a new one drops the oldest.
Ref<Image> indicatorIcon(ZKIndicatorIconKind kind, bool lightTheme, double scale);

} // namespace zk
