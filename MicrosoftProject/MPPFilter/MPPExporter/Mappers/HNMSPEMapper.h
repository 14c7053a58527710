#pragma once
// The MPP export mapping: a plan's editing scenario (and the package's table
// of contents and baseline scenarios) turned into the MPP object model that
// the version-15 writer writes. Task and resource records are made depth
// first from the plan's top task and top resource; references between
// records are resolved once every record exists, and the finished graph is
// checked before it is handed on.

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPProject.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace zk {

class VFXMLElement;

// A plan that cannot be mapped; the reason says what and where.
class HNMSPEMappingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HNMSPEMapper {
public:
    // `scenario` is the editing scenario's root element, `toc` the table of
    // contents' root, `baselines` the other scenarios' roots in table order.
    HNMSPEMapper(Ref<VFXMLElement> scenario, Ref<VFXMLElement> toc, std::vector<Ref<VFXMLElement>> baselines);

    // The project, or null when there is no scenario to map. Throws
    // HNMSPEMappingError for a plan whose references do not hold.
    std::unique_ptr<HNMPPProject> map();

private:
    Ref<VFXMLElement> scenario_;
    Ref<VFXMLElement> toc_;
    std::vector<Ref<VFXMLElement>> baselines_;
};

} // namespace zk
