#pragma once
// The editing preferences shared by every outline, kept in the user
// defaults: what Tab and Return do, whether Escape toggles editing, whether
// a repeated Delete crosses into the next cell, whether pasting keeps
// styles. Values follow the defaults at every read; unset ones read as off.

namespace zk {

enum TYReturnKeyAction : unsigned {
    TYReturnKeyActionCreateRow = 0,
    TYReturnKeyActionToggleEditing = 1,
    TYReturnKeyActionSplitRow = 2,
};

class TYEditorPreferences {
public:
    TYEditorPreferences() = delete;

    static bool tabShouldNavigateCells();
    static void setTabShouldNavigateCells(bool on);
    static bool returnShouldPossiblyIndent();
    static void setReturnShouldPossiblyIndent(bool on);
    static unsigned returnKeyAction();
    // Values other than the three actions change nothing.
    static void setReturnKeyAction(unsigned action);
    static bool shouldToggleEditingWithEscapeKey();
    static bool shouldContinueDeletionAcrossCellBoundariesOnKeyRepeat();
    static void setShouldContinueDeletionAcrossCellBoundariesOnKeyRepeat(bool on);
    static bool pastePreservesStyles();
    static void setPastePreservesStyles(bool on);
};

} // namespace zk
