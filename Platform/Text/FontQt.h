#pragma once
// For the text library's sources: Qt fonts from ours, measured at 72 dots
// per inch so that one point of text is one unit of user space.

#include "Platform/Text/Font.h"

#include <QFont>

class QPaintDevice;

namespace zk {

QFont toQtFont(const Font& font);
// A paint device at 72 dots per inch for measuring.
QPaintDevice* pointMetricsDevice();

} // namespace zk
