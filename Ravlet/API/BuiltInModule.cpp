#include "Ravlet/API/BuiltInModule.h"

#include "Ravlet/API/CalendarLocaleTimeZone.h"
#include "Ravlet/API/Color.h"
#include "Ravlet/API/Console.h"
#include "Ravlet/API/DataWrapper.h"
#include "Ravlet/API/Decimal.h"
#include "Ravlet/API/Document.h"
#include "Ravlet/API/FileType.h"
#include "Ravlet/API/FileWrapper.h"
#include "Ravlet/API/LineCap.h"
#include "Ravlet/API/Point.h"
#include "Ravlet/API/Rect.h"
#include "Ravlet/API/URLWrapper.h"
#include "Ravlet/API/Version.h"

namespace zk::Ravlet {

const Module& Ravlet_Module()
{
    // Function-local static: built once, and other first readers wait.
    static const Module module("Ravlet", "com.varoworks.framework.Ravlet", "Ravlet-Interfaces",
                               {
                                   calendarConstructorMembers(),
                                   calendarMembers(),
                                   consoleMembers(),
                                   dataConstructorMembers(),
                                   dataMembers(),
                                   colorConstructorMembers(),
                                   colorMembers(),
                                   localeConstructorMembers(),
                                   localeMembers(),
                                   pointConstructorMembers(),
                                   pointMembers(),
                                   rectConstructorMembers(),
                                   rectMembers(),
                                   sizeConstructorMembers(),
                                   sizeMembers(),
                                   timeZoneConstructorMembers(),
                                   timeZoneMembers(),
                                   urlConstructorMembers(),
                                   decimalConstructorMembers(),
                                   decimalMembers(),
                                   urlMembers(),
                                   versionConstructorMembers(),
                                   versionMembers(),
                                   colorSpaceConstructorMembers(),
                                   colorSpaceMembers(),
                                   lineCapConstructorMembers(),
                                   lineCapMembers(),
                                   documentConstructorMembers(),
                                   documentMembers(),
                                   fileWrapperConstructorMembers(),
                                   fileWrapperMembers(),
                                   fileWrapperTypeConstructorMembers(),
                                   fileWrapperTypeMembers(),
                                   fileTypeConstructorMembers(),
                                   fileTypeMembers(),
                               });
    return module;
}

void addBuiltInClasses(RuntimeConfiguration& configuration)
{
    configuration.add(Calendar::classInfo());
    configuration.add(Console::classInfo());
    configuration.add(DataWrapper::classInfo());
    configuration.add(Color::classInfo());
    configuration.add(DecimalNumberProxy::classInfo());
    configuration.add(Locale::classInfo());
    configuration.add(Point::classInfo());
    configuration.add(Rect::classInfo());
    configuration.add(Size::classInfo());
    configuration.add(TimeZone::classInfo());
    configuration.add(URLWrapper::classInfo());
    configuration.add(VersionNumberProxy::classInfo());
    configuration.add(ColorSpace_GeneratedWrapper::classInfo());
    configuration.add(LineCap_GeneratedWrapper::classInfo());
    configuration.add(NSDocumentProxy::classInfo());
    configuration.add(FileWrapperProxy::classInfo());
    configuration.add(FileWrapper_Type_GeneratedWrapper::classInfo());
    configuration.add(FileTypeProxy::classInfo());
}

RuntimeConfiguration builtInConfiguration()
{
    RuntimeConfiguration configuration({Ravlet_Module()});
    addBuiltInClasses(configuration);
    return configuration;
}

Ref<Console> installBuiltInObjects(Runtime& runtime) { return Console::install(runtime); }

} // namespace zk::Ravlet
