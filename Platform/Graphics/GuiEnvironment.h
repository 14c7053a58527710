#pragma once
// The process-wide state that drawing text and images needs: the font
// database and the platform plugin, made once on first use. Programs with a
// window make their QApplication first and this finds it; command-line tools
// and tests get a windowless one (the "offscreen" platform when no display
// is set).

namespace zk {

// Makes sure the GUI application object exists; main thread only.
void ensureGuiEnvironment();

} // namespace zk
