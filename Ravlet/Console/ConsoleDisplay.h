#pragma once
// What the console window's views compute without being views: the window's
// identifier and the top inset that keeps the results rows pinned to the
// bottom of their scroll view.

namespace zk::Ravlet {

inline constexpr const char* ConsoleWindowIdentifier = "com.varoworks.Ravlet.Console";

// The empty space above the rows while they are shorter than the scroll
// view (bounds height `room`); 0 once they fill it, and for no rows. The
// rows span from the first row's minimum y to the last row's maximum y.
inline double consoleResultsTopInset(long rowCount, double firstRowMinY, double lastRowMaxY, double room)
{
    if (rowCount <= 0)
        return 0;
    double span = lastRowMaxY - firstRowMinY;
    return room - span >= 0 ? room - span : 0;
}

} // namespace zk::Ravlet
