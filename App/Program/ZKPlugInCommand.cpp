#include "App/Program/ZKPlugInCommand.h"
#include "App/ZKSaveType.h"

#include "App/Program/ProgramPlan.h"

#include "App/Program/ZKScriptDocument.h"
#include "App/ZKDocument.h"
#include "App/ZKDocumentController.h"
#include "App/ZKSchedulePrinter.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scripting/ZKScriptClasses.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"
#include "Ravlet/API/Console.h"
#include "Ravlet/Environment.h"
#include "Ravlet/PlugInInstaller.h"
#include "Ravlet/PlugInPredicate.h"
#include "Ravlet/ScriptingSwitch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace zk {

namespace {

using Ravlet::Console;

int usage()
{
    std::fprintf(stderr, "usage: zarvik --list-plugins\n"
                         "       zarvik PLAN --run-action PLUGIN/ACTION [--save OUT] [--time-limit SECONDS]\n"
                         "       zarvik --install-plugin FILE [--yes]\n");
    return 2;
}

void switchScriptingOn()
{
    Ravlet::setScriptingEnabled(true);
    Ravlet::setScriptingTargetName("Zarvik");
    // The program's information: the file types its plug-in folders load.
    if (Bundle::mainBundle()->bundleIdentifier().empty()) {
        ValueArray types;
        for (const Ravlet::UTI& type : Ravlet::PlugInUTIPredicate::loadablePlugInFileTypes())
            types.push_back(Value(type.identifier()));
        Bundle::setMainBundle(make<Bundle>(
            "com.varoworks.zarvik", ValueDictionary{{"RVLPlugInFileTypes", Value(std::move(types))},
                                                    {"RVLTargetName", Value("Zarvik")}}));
    }
}

void printIssues(const std::vector<Ravlet::LoadingIssues>& issues)
{
    for (const Ravlet::LoadingIssues& record : issues)
        for (const Ravlet::LoadingIssue& issue : record.issues) {
            if (issue.kind == Ravlet::LoadingIssue::Kind::warning)
                std::printf("Warning loading plug-in at %s: %s\n", Ravlet::fileURLString(record.path).c_str(),
                            issue.warning.c_str());
            else
                std::printf("Error loading plug-in at %s: %s\n", Ravlet::fileURLString(record.path).c_str(),
                            issue.error.localizedDescription.c_str());
        }
}

int listPlugIns()
{
    switchScriptingOn();
    Ref<Ravlet::PlugInQuery> query = Ravlet::PlugInQuery::makeDefault();
    for (const auto& source : query->sources())
        std::printf("Folder %s\n", source->directory().c_str());
    for (const Ref<Ravlet::PlugIn>& plugIn : query->allPlugIns()) {
        std::printf("%s %s \"%s\" (%s)\n", plugIn->identifier().c_str(),
                    plugIn->version()->cleanVersionString().c_str(), plugIn->displayName().c_str(),
                    plugIn->path().c_str());
        for (const auto& library : plugIn->libraries())
            std::printf("  library %s\n", library.identifier.c_str());
        for (const auto& action : plugIn->actions())
            std::printf("  action %s \"%s\"\n", action.identifier.c_str(), action.label.c_str());
        for (const auto& handler : plugIn->handlers())
            std::printf("  handler %s \"%s\"\n", handler.identifier.c_str(), handler.label.c_str());
    }
    printIssues(query->loadingIssues());
    return 0;
}

int installPlugIn(const std::string& file, bool agreed)
{
    switchScriptingOn();
    Ref<Ravlet::PlugInQuery> query = Ravlet::PlugInQuery::makeDefault();
    std::optional<std::filesystem::path> folder = Ravlet::PlugInQuery::userPlugInDirectory();
    if (!folder) {
        std::fprintf(stderr, "zarvik: there is no plug-in folder (HOME is not set)\n");
        return 1;
    }
    Error error;
    std::unique_ptr<Ravlet::PlugInInstaller> installer =
        Ravlet::PlugInInstaller::prepare(file, query->allPlugIns(), &error);
    if (!installer) {
        std::fprintf(stderr, "zarvik: %s\n", error.localizedDescription.c_str());
        return 1;
    }
    const auto& offer = installer->offer();
    std::printf("%s\n%s\n", offer.message.c_str(), offer.informativeText.c_str());
    if (!agreed) {
        std::printf("%s? [y/N] ", offer.buttonTitle.c_str());
        std::fflush(stdout);
        std::string answer;
        std::getline(std::cin, answer);
        agreed = answer == "y" || answer == "Y" || answer == "yes";
    }
    if (!agreed) {
        std::printf("Nothing was installed.\n");
        return 1;
    }
    if (!installer->install(*folder, &error)) {
        std::fprintf(stderr, "zarvik: %s\n", error.localizedDescription.c_str());
        return 1;
    }
    std::printf("Installed %s in %s.\n", offer.plugIn->identifier().c_str(), folder->c_str());
    return 0;
}

// Console lines as the program's output: errors and warnings on standard
// error, everything else on standard output.
class ConsolePrinter : public Ravlet::ConsoleObserver {
public:
    bool didAppend(Console::Marker marker, const std::string& text) override
    {
        if (marker == Console::Marker::error || marker == Console::Marker::warn)
            std::fprintf(stderr, "[%s] %s\n", Console::rawText(marker), text.c_str());
        else
            std::printf("%s\n", text.c_str());
        return true;
    }
    void didClear() override {}
};

int runAction(const std::string& planPath, const std::string& reference, const std::string& savePath,
              double timeLimit)
{
    size_t slash = reference.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == reference.size())
        return usage();
    const std::string plugInIdentifier = reference.substr(0, slash), actionIdentifier = reference.substr(slash + 1);

    switchScriptingOn();
    const ProgramPlan plan = openProgramPlan(planPath);
    if (!plan.document)
        return 1;
    const Ref<ZKDocument>& document = plan.document;
    const Ref<ZKScenario>& actual = plan.actual;
    Error error;

    auto printer = std::make_shared<ConsolePrinter>();
    Ref<Ravlet::Context> context = make<Ravlet::Context>(
        ZKRuntimeConfiguration({}, [](const auto&) { return std::make_unique<ZKCompatibleObjectsChecker>(); }),
        "Zarvik");
    context->console().setObserver(printer);
    if (timeLimit > 0)
        context->setExecutionTimeLimit(timeLimit);
    Ref<Ravlet::Environment> environment =
        make<Ravlet::Environment>(Ravlet::PlugInQuery::makeDefault(), context, document->undoManager());
    Ref<ZKScriptProject> project = make<ZKScriptProject>(Ref<ZKProject>(document->project()));
    project->setEnvironment(environment.get());
    // Scripts see the open plans as Document objects and may make new ones.
    ZKDocumentController::sharedDocumentController().addDocument(document);
    ZKScriptDocument::forDocument(document)->setScriptingEnvironment(environment.get());
    Ravlet::setScriptDocumentController(std::make_shared<ZKScriptDocumentController>());

    bool performed =
        environment->performAction(plugInIdentifier, actionIdentifier, {Value(Ref<Object>(project))}, &error);
    if (performed) {
        RunLoop::main().runUntilIdle();
        // Handlers hear of the action's changes; what the handlers change
        // themselves raises no further events, so two handlers can never
        // keep answering each other.
        for (const Ref<ZKScriptTask>& task : project->takeChangedTasks())
            environment->sendEvent("onTaskChanged", *project, [&] {
                return std::vector<Value>{Value(Ref<Object>(project)), Value(Ref<Object>(task))};
            });
        project->takeChangedTasks();
        RunLoop::main().runUntilIdle();
    }
    environment->invalidate();
    project->setEnvironment(nullptr);
    Ravlet::setScriptDocumentController(nullptr);
    // The plans scripts saw or made leave the open documents now, not when
    // the program's statics go, after the model's own.
    ZKDocumentController& documents = ZKDocumentController::sharedDocumentController();
    for (const Ref<ZKDocument>& open : std::vector<Ref<ZKDocument>>(documents.documents()))
        documents.forgetDocument(*open);
    if (!performed) {
        std::fprintf(stderr, "zarvik: %s\n", error.localizedDescription.c_str());
        return 1;
    }
    RunLoop::main().runUntilIdle();
    printSchedule(*document->project(), *actual, stdout);
    if (!savePath.empty()) {
        if (!saveDocumentToPath(*document, savePath, &error)) {
            std::fprintf(stderr, "zarvik: %s\n", error.localizedDescription.c_str());
            return 1;
        }
        std::printf("\nSaved to %s.\n", savePath.c_str());
    }
    return 0;
}

} // namespace

int runPlugInCommand(int argc, char** argv)
{
    std::string planPath, action, savePath, installPath;
    bool list = false, agreed = false;
    double timeLimit = 0;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        if (argument == "--list-plugins")
            list = true;
        else if (argument == "--run-action" && hasValue)
            action = argv[++i];
        else if (argument == "--install-plugin" && hasValue)
            installPath = argv[++i];
        else if (argument == "--yes")
            agreed = true;
        else if (argument == "--save" && hasValue)
            savePath = argv[++i];
        else if (argument == "--time-limit" && hasValue)
            timeLimit = std::atof(argv[++i]);
        else if (argument[0] != '-' && planPath.empty())
            planPath = argument;
        else
            return list || !action.empty() || !installPath.empty() ? usage() : -1;
    }
    if (list)
        return planPath.empty() && action.empty() && installPath.empty() ? listPlugIns() : usage();
    if (!installPath.empty())
        return planPath.empty() && action.empty() ? installPlugIn(installPath, agreed) : usage();
    if (!action.empty())
        return planPath.empty() ? usage() : runAction(planPath, action, savePath, timeLimit);
    return -1;
}

} // namespace zk
