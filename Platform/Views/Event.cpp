#include "Platform/Views/Event.h"

#include "Platform/Foundation/Unicode.h"

namespace zk {

char32_t Event::key() const
{
    if (charactersIgnoringModifiers.empty())
        return 0;
    size_t i = 0;
    return decodeUTF8(charactersIgnoringModifiers, i);
}

std::string commandForKeyEvent(const Event& event)
{
    if (event.type != EventType::KeyDown)
        return {};
    bool shift = event.has(ModifierFlag::Shift);
    bool option = event.has(ModifierFlag::Option);
    bool command = event.has(ModifierFlag::Command);
    bool control = event.has(ModifierFlag::Control);
    auto with = [shift](const char* plain, const char* extending) { return std::string(shift ? extending : plain); };
    switch (event.key()) {
    case FunctionKey::LeftArrow:
        if (command) return with("moveToBeginningOfLine:", "moveToBeginningOfLineAndModifySelection:");
        if (option) return with("moveWordLeft:", "moveWordLeftAndModifySelection:");
        return with("moveLeft:", "moveLeftAndModifySelection:");
    case FunctionKey::RightArrow:
        if (command) return with("moveToEndOfLine:", "moveToEndOfLineAndModifySelection:");
        if (option) return with("moveWordRight:", "moveWordRightAndModifySelection:");
        return with("moveRight:", "moveRightAndModifySelection:");
    case FunctionKey::UpArrow:
        if (command) return with("moveToBeginningOfDocument:", "moveToBeginningOfDocumentAndModifySelection:");
        return with("moveUp:", "moveUpAndModifySelection:");
    case FunctionKey::DownArrow:
        if (command) return with("moveToEndOfDocument:", "moveToEndOfDocumentAndModifySelection:");
        return with("moveDown:", "moveDownAndModifySelection:");
    case FunctionKey::Home: return "scrollToBeginningOfDocument:";
    case FunctionKey::End: return "scrollToEndOfDocument:";
    case FunctionKey::PageUp: return "scrollPageUp:";
    case FunctionKey::PageDown: return "scrollPageDown:";
    case FunctionKey::Delete: return option ? "deleteWordForward:" : "deleteForward:";
    case 0x7F:
    case 0x08:
        if (command) return "deleteToBeginningOfLine:";
        return option ? "deleteWordBackward:" : "deleteBackward:";
    case 0x0D:
    case 0x03:
        if (option) return "insertNewlineIgnoringFieldEditor:";
        return control ? "insertLineBreak:" : "insertNewline:";
    case 0x09: return shift ? "insertBacktab:" : "insertTab:";
    case 0x19: return "insertBacktab:";
    case 0x1B: return "cancelOperation:";
    default: break;
    }
    // Emacs-style control keys.
    if (control && !command && !option) {
        switch (event.key()) {
        case 'a': return "moveToBeginningOfParagraph:";
        case 'e': return "moveToEndOfParagraph:";
        case 'f': return "moveForward:";
        case 'b': return "moveBackward:";
        case 'n': return "moveDown:";
        case 'p': return "moveUp:";
        case 'd': return "deleteForward:";
        case 'h': return "deleteBackward:";
        case 'k': return "deleteToEndOfParagraph:";
        default: break;
        }
    }
    return {};
}

} // namespace zk
