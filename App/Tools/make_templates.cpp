// Writes the factory plan templates the program carries into a folder:
//
//   zarvik_make_templates FOLDER
//
// Run it to remake "App/Resources/Templates" after the plan file format
// changes; the templates are written by the same writer as any saved plan.

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKProject.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UndoManager.h"

#include <cstdio>
#include <filesystem>

using namespace zk;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zarvik_make_templates FOLDER\n");
        return 2;
    }
    Calendar::setCachedCalendarTimeZone("UTC");
    std::filesystem::path folder = argv[1];
    std::error_code code;
    std::filesystem::create_directories(folder, code);

    // "Empty Plan": a new plan with its actual scenario and nothing in it.
    // It names no currency, so that a plan made from it shows amounts in
    // the currency of its user's locale.
    Ref<ZKDocument> empty = make<ZKDocument>();
    empty->project()->setSelectedCurrency(nullptr);
    empty->undoManager()->removeAllActions();
    RunLoop::main().runUntilIdle();
    std::filesystem::path target = folder / (std::string("Empty Plan.") + ZKZarvik2FileExtension);
    Error error;
    if (!empty->writeToPath(target, ZKZarvik2DocumentType, &error)) {
        std::fprintf(stderr, "zarvik_make_templates: %s\n", error.localizedDescription.c_str());
        return 1;
    }
    std::printf("Wrote %s\n", target.c_str());
    return 0;
}
