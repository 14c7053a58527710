// Reads arbitrary bytes as the "__TOC.xml" of a plan package folder, the way
// opening a package does: the package importer reads the table of contents
// and, through it, the project, its scenario list and the members they
// name. The package also holds a small scenario ("a.xml") and an empty
// change log, so that a table of contents naming them opens a whole plan.

#include "App/ZKDocument.h"
#include "App/ZKZarvik2Importer.h"
#include "Model/Plan/ZKProject.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/VFFileWrapper.h"

#include <string_view>

using namespace zk;

namespace {

constexpr std::string_view scenario =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<scenario xmlns=\"http://www.varoworks.com/namespace/Zarvik/v2\" id=\"a\">"
    "<start-date>2027-01-04T08:00:00Z</start-date>"
    "<top-resource idref=\"r-1\"/>"
    "<resource id=\"r-1\"><type>Group</type><child-resource idref=\"r1\"/></resource>"
    "<resource id=\"r1\"><name>Ann</name><type>Staff</type></resource>"
    "<top-task idref=\"t-1\"/>"
    "<task id=\"t-1\"><type>group</type><child-task idref=\"t1\"/><child-task idref=\"t2\"/></task>"
    "<task id=\"t1\"><title>Dig</title><effort>28800</effort><assignment idref=\"r1\"/></task>"
    "<task id=\"t2\"><title>Done</title><type>milestone</type><prerequisite-task idref=\"t1\"/></task>"
    "</scenario>\n";

constexpr std::string_view changelog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<changelog xmlns=\"http://www.varoworks.com/namespace/Zarvik/v2\"><version>2.1</version></changelog>\n";

Data dataOf(std::string_view text)
{
    return Data(text.begin(), text.end());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Calendar::setCachedCalendarTimeZone("UTC");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    {
        Ref<VFFileWrapper> package = VFFileWrapper::directory("Plan.zklx");
        package->addRegularFile(Data(bytes, bytes + size), "__TOC.xml");
        package->addRegularFile(dataOf(scenario), "a.xml");
        package->addRegularFile(dataOf(changelog), "__changelog.xml");
        Ref<ZKDocument> document = make<ZKDocument>(ZKDocument::Unfilled{});
        ZKZarvik2Importer importer;
        Error error;
        if (importer.loadIntoDocument(*document, *package, &error))
            (void)document->frontWindowController();
    }
    RunLoop::main().runUntilIdle();
    return 0;
}
