#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15ConstraintWriter.h"

#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPData.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPProject.h"

#include <cmath>
#include <cstdio>

namespace zk {

std::pair<int64_t, uint16_t> HNMPP15ConstraintWriter::storedLag(const HNMPPConstraint& link)
{
    if (link.isPercentage)
        return {int64_t(link.lag * 100), link.isElapsedDuration ? 20 : 19};
    if (link.isElapsedDuration && link.task2 && link.task2->endDate && link.elapsedLeadTimeEndDate) {
        const double s = link.elapsedLeadTimeEndDate->timeIntervalSinceDate(*link.task2->endDate);
        return {int64_t(s / 6), uint16_t(HNMPPData::timeUnitForDates(*link.task2->endDate, *link.elapsedLeadTimeEndDate))};
    }
    // Without the date it imposes, an elapsed lag keeps its elapsed unit:
    // written in working days, a day of elapsed time would read as three.
    if (link.isElapsedDuration)
        return {int64_t(link.lag / 6), uint16_t(std::fmod(link.lag, 3600) == 0 ? 6 : 4)};
    return {int64_t(link.lag / 6), 7};
}

bool HNMPP15ConstraintWriter::writeDataForProject(HNMPPProject& project)
{
    if (!keepProject(project))
        return false;
    try {
        HNMPPFixedData fixedData;
        for (const HNMPPConstraint& link : project.constraints) {
            fixedData.startNewElement();
            fixedData.writeInteger(uint32_t(link.ID));
            fixedData.writeInteger(link.task2 ? uint32_t(link.task2->ID) : 0);
            fixedData.writeInteger(link.task1 ? uint32_t(link.task1->ID) : 0);
            fixedData.write2ByteInteger(uint16_t(link.constraintType));
            const auto [value, unit] = storedLag(link);
            fixedData.writeInteger(uint32_t(value));
            fixedData.write2ByteInteger(unit);
            fixedData.closeCurrentElement();
        }
        writeChildStream("FixedData", fixedData);

        HNMPPFixedMeta fixedMeta(fixedData);
        fixedMeta.writeMetaHeader();
        for (size_t i = 0; i < project.constraints.size(); ++i) {
            fixedMeta.writeNextElementStartWithInt(0);
            fixedMeta.write2ByteInteger(221);
        }
        writeChildStream("FixedMeta", fixedMeta);

        HNMPPFixedData fixed2Data;
        for (const HNMPPConstraint& link : project.constraints) {
            fixed2Data.startNewElement();
            fixed2Data.writeGUID(link.GUID.data());
            fixed2Data.writeGUID(link.task2 ? link.task2->GUID.data() : nullptr);
            fixed2Data.writeGUID(link.task1 ? link.task1->GUID.data() : nullptr);
            fixed2Data.closeCurrentElement();
        }
        writeChildStream("Fixed2Data", fixed2Data);

        HNMPPFixedMeta fixed2Meta(fixed2Data);
        fixed2Meta.writeMetaHeader();
        for (size_t i = 0; i < project.constraints.size(); ++i) {
            fixed2Meta.writeNextElementStartWithInt(0);
            fixed2Meta.write1ByteInteger(7);
        }
        writeChildStream("Fixed2Meta", fixed2Meta);
        cloneChildStreamFromTemplate("VarMeta");
    } catch (const HNMPPWriterException& e) {
        std::fprintf(stderr, "%s: %s\n", e.name().c_str(), e.what());
        return false;
    }
    return true;
}

} // namespace zk
