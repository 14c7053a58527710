#pragma once
// The XML form of a whole scenario, as the scenario placeholders use it to
// load baselines lazily and to save them. The plan XML library implements
// it and installs it once at start-up with setShared(); until then loading
// and writing a scenario afresh fail with an error saying so.

#include "Platform/Foundation/Error.h"

#include <cstdint>
#include <memory>
#include <set>

namespace zk {

class VFXMLCursor;
class VFXMLDocument;
class ZKScenario;

// The namespace of the plan's XML documents.
extern const char* const ZKPlanXMLNamespace;
// The error domain of scenario loading and writing.
extern const char* const ZKScenarioArchivingErrorDomain;

class ZKScenarioArchiving {
public:
    virtual ~ZKScenarioArchiving() = default;

    // Reads the scenario from the cursor standing in its "scenario" element.
    virtual bool readContentsXML(ZKScenario& scenario, VFXMLCursor& cursor, Error* error) = 0;
    // Writes the scenario (only the given tasks when `taskIds` is given) into
    // the document's root element.
    virtual bool writeContentsXML(ZKScenario& scenario, VFXMLDocument& document, const std::set<int64_t>* taskIds,
                                  Error* error) = 0;

    // The installed implementation, or null. Installing is meant for
    // start-up (and tests); the accessor is guarded by a lock.
    static std::shared_ptr<ZKScenarioArchiving> shared();
    static void setShared(std::shared_ptr<ZKScenarioArchiving> archiving);
};

} // namespace zk
