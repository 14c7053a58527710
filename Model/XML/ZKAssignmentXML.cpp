// The "assignment" element that a task's element holds per assignment, with
// one nested element per specific assignment.

#include "Model/Plan/ZKAssignment.h"

#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Tracking/ZKDifferenceEngine.h"
#include "Model/XML/ZKTaskCopy.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <cmath>

namespace zk {

namespace {

const char* const ZKAssignmentXMLErrorDomain = "com.varoworks.Zarvik.ErrorDomain";

// "r" and the decimal identifier; nullopt for any other text.
std::optional<int64_t> resourceIdFromReference(const std::optional<std::string>& reference)
{
    if (!reference || reference->size() < 2 || (*reference)[0] != 'r')
        return std::nullopt;
    std::string_view digits = std::string_view(*reference).substr(1);
    size_t i = digits[0] == '-' ? 1 : 0;
    if (i == digits.size() || digits.size() > 11)
        return std::nullopt;
    for (; i < digits.size(); ++i)
        if (digits[i] < '0' || digits[i] > '9')
            return std::nullopt;
    return int64_t(VFXMLIntValue(digits));
}

} // namespace

bool ZKAssignment::writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                    Error* error) const
{
    if (Ref<ZKResource> r = resource())
        document.setAttribute("idref", std::string_view("r" + std::to_string(r->objectId())));
    if (unitsAssigned() != 1.0)
        document.setAttribute("units", float(unitsAssigned()));
    if (specificAssignments()) {
        for (const Ref<ZKAssignment>& specific : *specificAssignments()) {
            document.pushElement(xmlElementName());
            specific->writeContentsXML(document, attachmentArchiveContext, error);
            document.popElement();
        }
    }
    return true;
}

bool ZKAssignment::readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                                   Error* error)
{
    if (cursor.attributeNamed("units")) {
        float units = readFloatFromCursor(cursor, "units");
        if (!std::isfinite(units))
            return fail(error, ZKAssignmentXMLErrorDomain, 0, "An assignment has units that are not a number.");
        // No units, or fewer, is no assignment (the units setter would
        // drop it without a word).
        if (units <= 0)
            return fail(error, ZKAssignmentXMLErrorDomain, 0,
                        "An assignment has units of " + VFXMLStringFromFloat(units) + ", which are not positive.");
        setUnitsAssigned(double(units));
    }
    Ref<ZKTask> owner = task();
    Ref<ZKScenario> scenario = owner ? owner->scenario() : nullptr;
    // A task copied through its XML is read detached, with the resources of
    // the scenario it was copied from.
    if (!scenario)
        if (ZKTaskCopyReading* copy = ZKTaskCopyReading::current())
            scenario = Ref<ZKScenario>(copy->scenario());
    while (cursor.openNextChildElementNamed(xmlElementName())) {
        std::optional<std::string> reference = cursor.attributeNamed("idref");
        std::optional<int64_t> id = resourceIdFromReference(reference);
        Ref<ZKResource> member;
        if (id && scenario && scenario->resourceDifferenceEngine())
            member = dynamicRefCast<ZKResource>(scenario->resourceDifferenceEngine()->objectWithId(*id));
        if (!member) {
            cursor.closeElement();
            return fail(error, ZKAssignmentXMLErrorDomain, 0,
                        "A specific assignment names the resource \"" + reference.value_or(std::string()) +
                            "\", which the plan does not hold.");
        }
        Ref<ZKAssignment> specific = ghostAssignmentWithTask(owner, 1.0, member);
        bool ok = specific && specific->readContentsXML(cursor, attachmentArchiveContext, error);
        cursor.closeElement();
        if (!ok) {
            if (specific)
                specific->remove();
            return false;
        }
        addSpecificAssignment(specific);
    }
    return true;
}

} // namespace zk
