#pragma once
// The built-in script classes of the framework: their member tables as one
// module ("Ravlet"), their registration in a runtime configuration, and the
// objects each runtime gets (its console).

#include "Ravlet/Runtime/Runtime.h"

namespace zk::Ravlet {

class Console;

// Built on first use, once per process; the same module afterwards.
const Module& Ravlet_Module();

// Adds the module and registers the built-in classes under their script
// names (Point, Size, Rect, Data, URL, Decimal, Color, ColorSpace, Version,
// LineCap, Calendar, Locale, TimeZone, Console, Document, FileWrapper,
// FileWrapper.Type).
void addBuiltInClasses(RuntimeConfiguration& configuration);

// A configuration with the built-in classes.
RuntimeConfiguration builtInConfiguration();

// Makes the runtime's console and publishes it as the global "console".
Ref<Console> installBuiltInObjects(Runtime& runtime);

} // namespace zk::Ravlet
