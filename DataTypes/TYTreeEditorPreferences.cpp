#include "DataTypes/TYTreeEditorPreferences.h"

#include "Platform/Foundation/UserDefaults.h"

namespace zk {
namespace {

bool read(const char* key)
{
    return UserDefaults::standardUserDefaults().boolForKey(key);
}

void write(const char* key, bool on)
{
    UserDefaults::standardUserDefaults().setObject(Value(on), key);
}

constexpr const char* kSplit = "TYSplitWhenCreatingItem";
constexpr const char* kCreateRow = "TYReturnShouldCreateNewRow";

} // namespace

bool TYEditorPreferences::tabShouldNavigateCells() { return read("TYTabShouldNavigateCells"); }
void TYEditorPreferences::setTabShouldNavigateCells(bool on) { write("TYTabShouldNavigateCells", on); }
bool TYEditorPreferences::returnShouldPossiblyIndent() { return read("TYReturnShouldPossiblyIndent"); }
void TYEditorPreferences::setReturnShouldPossiblyIndent(bool on) { write("TYReturnShouldPossiblyIndent", on); }
bool TYEditorPreferences::shouldToggleEditingWithEscapeKey() { return read("TYShouldToggleEditingWithEscapeKey"); }
bool TYEditorPreferences::pastePreservesStyles() { return read("TYPastePreservesStyles"); }
void TYEditorPreferences::setPastePreservesStyles(bool on) { write("TYPastePreservesStyles", on); }

bool TYEditorPreferences::shouldContinueDeletionAcrossCellBoundariesOnKeyRepeat()
{
    return read("TYShouldContinueDeletionAcrossCellBoundariesOnKeyRepeat");
}

void TYEditorPreferences::setShouldContinueDeletionAcrossCellBoundariesOnKeyRepeat(bool on)
{
    write("TYShouldContinueDeletionAcrossCellBoundariesOnKeyRepeat", on);
}

unsigned TYEditorPreferences::returnKeyAction()
{
    if (!read(kCreateRow))
        return TYReturnKeyActionToggleEditing;
    return read(kSplit) ? TYReturnKeyActionSplitRow : TYReturnKeyActionCreateRow;
}

void TYEditorPreferences::setReturnKeyAction(unsigned action)
{
    switch (action) {
    case TYReturnKeyActionCreateRow:
        write(kCreateRow, true);
        write(kSplit, false);
        break;
    case TYReturnKeyActionToggleEditing:
        write(kCreateRow, false);
        write(kSplit, false);
        break;
    case TYReturnKeyActionSplitRow:
        write(kCreateRow, true);
        write(kSplit, true);
        break;
    default:
        break;
    }
}

} // namespace zk
