#pragma once
// The read-evaluate-print loop behind a console: each command typed into the
// input editor is evaluated in a script context and shown with its result or
// its error among the console's lines, and every line scripts write to the
// runtime's console is mirrored into the results viewer.

#include "Ravlet/API/Console.h"
#include "Ravlet/Context.h"

#include <memory>
#include <string>

namespace zk::Ravlet {

class InputEditorDelegate {
public:
    virtual ~InputEditorDelegate() = default;
    virtual void evaluate(const std::string& command) = 0;
};

// The console's input field.
class PlatformInputEditor {
public:
    virtual ~PlatformInputEditor() = default;
    virtual void setDelegate(std::weak_ptr<InputEditorDelegate> delegate) = 0;
    virtual void clearInput() = 0;
};

// The console's list of lines.
class PlatformResultsViewer {
public:
    virtual ~PlatformResultsViewer() = default;
    virtual void clearResults() = 0;
    virtual void appendResult(Console::Marker marker, const std::string& text) = 0;
};

class ConsoleEvaluation : public InputEditorDelegate,
                          public ConsoleObserver,
                          public std::enable_shared_from_this<ConsoleEvaluation> {
public:
    // Keeps the proxies of each command for the next, shows the lines the
    // console already holds and observes it from then on.
    static std::shared_ptr<ConsoleEvaluation> make(Ref<Context> context, std::shared_ptr<PlatformInputEditor> inputEditor,
                                                   std::shared_ptr<PlatformResultsViewer> resultsViewer);

    Context& context() const { return *context_; }
    // Clears the viewer only; the console keeps its lines.
    void clear() { resultsViewer_->clearResults(); }
    bool visible() const { return visible_; }
    // Showing the console counts its lines as seen.
    void setVisible(bool visible);
    // When the last command began, in seconds since the reference date.
    static double lastCommandStartTime();
    static void setLastCommandStartTime(double seconds);

    void evaluate(const std::string& command) override;
    bool didAppend(Console::Marker marker, const std::string& text) override;
    void didClear() override;

private:
    ConsoleEvaluation(Ref<Context> context, std::shared_ptr<PlatformInputEditor> inputEditor,
                      std::shared_ptr<PlatformResultsViewer> resultsViewer);

    Ref<Context> context_;
    std::shared_ptr<PlatformInputEditor> inputEditor_;
    std::shared_ptr<PlatformResultsViewer> resultsViewer_;
    bool visible_ = false;
    bool isClearing_ = false;
};

} // namespace zk::Ravlet
