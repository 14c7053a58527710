#pragma once
// The XML form of a whole scenario, as the scenario placeholders use it to
// load baselines lazily and to save them. The scenario's own XML element is
// installed from the start; tests may put another in its place with
// setShared(), and null puts the scenario element back.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/VFXMLWhitespaceBehavior.h"
#include "Platform/Foundation/Value.h"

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

// Reads one XML document of a plan (the table of contents, a scenario, the
// change log) as VFXMLDocument::withData does; plan XML has no document
// type, so a document that declares one is refused, with its line.
Ref<VFXMLDocument> ZKPlanXMLDocumentWithData(const Data& data, Error* error,
                                             VFXMLWhitespaceBehavior whitespaceBehavior = {});

class ZKScenarioArchiving {
public:
    virtual ~ZKScenarioArchiving() = default;

    // Reads the scenario from the cursor standing in its "scenario" element.
    virtual bool readContentsXML(ZKScenario& scenario, VFXMLCursor& cursor, Error* error) = 0;
    // Writes the scenario (only the given tasks when `taskIds` is given) into
    // the document's root element.
    virtual bool writeContentsXML(ZKScenario& scenario, VFXMLDocument& document, const std::set<int64_t>* taskIds,
                                  Error* error) = 0;

    // The installed implementation; never null. Replacing it is meant for
    // tests; the accessor is guarded by a lock.
    static std::shared_ptr<ZKScenarioArchiving> shared();
    static void setShared(std::shared_ptr<ZKScenarioArchiving> archiving);
};

} // namespace zk
