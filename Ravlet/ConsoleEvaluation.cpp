#include "Ravlet/ConsoleEvaluation.h"

#include <atomic>

namespace zk::Ravlet {

namespace {
std::atomic<double> lastCommandStart{0};
}

double ConsoleEvaluation::lastCommandStartTime() { return lastCommandStart.load(); }
void ConsoleEvaluation::setLastCommandStartTime(double seconds) { lastCommandStart.store(seconds); }

ConsoleEvaluation::ConsoleEvaluation(Ref<Context> context, std::shared_ptr<PlatformInputEditor> inputEditor,
                                     std::shared_ptr<PlatformResultsViewer> resultsViewer)
    : context_(std::move(context)), inputEditor_(std::move(inputEditor)), resultsViewer_(std::move(resultsViewer))
{
}

std::shared_ptr<ConsoleEvaluation> ConsoleEvaluation::make(Ref<Context> context,
                                                           std::shared_ptr<PlatformInputEditor> inputEditor,
                                                           std::shared_ptr<PlatformResultsViewer> resultsViewer)
{
    std::shared_ptr<ConsoleEvaluation> evaluation(
        new ConsoleEvaluation(std::move(context), std::move(inputEditor), std::move(resultsViewer)));
    evaluation->context_->runtime().setKeepProxies(true);
    evaluation->inputEditor_->setDelegate(evaluation);
    for (const Console::Entry& entry : evaluation->context_->console().entries())
        evaluation->resultsViewer_->appendResult(entry.marker, entry.text);
    evaluation->context_->console().setObserver(evaluation);
    return evaluation;
}

void ConsoleEvaluation::setVisible(bool visible)
{
    visible_ = visible;
    if (visible)
        context_->console().markAllLinesAsSeen();
}

void ConsoleEvaluation::evaluate(const std::string& command)
{
    Console& console = context_->console();
    console.log(Console::Marker::evaluatedInput, command);
    setLastCommandStartTime(SystemDate::now().timeIntervalSinceReferenceDate);
    try {
        Ref<ResultValue> result = context_->evaluateScript(command);
        if (isClearing_)
            isClearing_ = false;
        else if (context_->runtime().isValid())
            console.log(Console::Marker::output, result ? result->description() : "undefined");
    } catch (const ErrorResultValue& error) {
        console.log(Console::Marker::error, error.description());
    } catch (const std::exception& error) {
        console.log(Console::Marker::error, error.what());
    }
    inputEditor_->clearInput();
}

bool ConsoleEvaluation::didAppend(Console::Marker marker, const std::string& text)
{
    resultsViewer_->appendResult(marker, text);
    return visible_;
}

void ConsoleEvaluation::didClear()
{
    isClearing_ = true;
    resultsViewer_->clearResults();
}

} // namespace zk::Ravlet
