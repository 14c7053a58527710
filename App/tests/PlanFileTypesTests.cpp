// The plan types that the program declares to scripts at start-up.
#include "App/Program/PlanFileTypes.h"
#include "Ravlet/API/BuiltInModule.h"
#include "Ravlet/API/FileType.h"
#include "Ravlet/Runtime/Runtime.h"

#include <gtest/gtest.h>

namespace zk {

TEST(PlanFileTypes, ScriptsKnowThePlanTypesAsTheProgramsDocumentTypes)
{
    registerPlanFileTypesForScripts();
    Ravlet::RuntimeConfiguration configuration = Ravlet::builtInConfiguration();
    configuration.setSkipConsistencyReport(true);
    Ref<Ravlet::Runtime> runtime = Ravlet::Runtime::create(configuration);
    struct Case {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"FileType.readableTypes.map(t => t.identifier).join(' ')",
         "com.varoworks.zarvik2.planfile com.varoworks.zarvik.planfile"},
        {"FileType.writableTypes.map(t => t.identifier).join(' ')", "com.varoworks.zarvik2.planfile"},
        {"new FileType('com.varoworks.zarvik2.planfile').pathExtensions.join(' ')", "zklx"},
        {"new FileType('com.varoworks.zarvik.planfile').pathExtensions.join(' ')", "zarvik"},
        {"new FileType('com.varoworks.zarvik2.planfile').displayName", "Zarvik plan"},
        {"new FileType('com.varoworks.zarvik2.planfile').conformsTo(new FileType('com.apple.package'))", "true"},
        {"new FileType('com.varoworks.zarvik2.planfile').conformsTo(FileType.plainText)", "false"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(runtime->evaluateScript(std::string("String(") + k.source + ")")->toString(), k.expected)
            << k.source;
    runtime->invalidate();
    Ravlet::DocumentFileTypes::setMain(nullptr);
}

} // namespace zk
