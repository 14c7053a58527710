#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPISinglePredecessorLinkReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPConstraintReader.h"
#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIXQPredecessorLinkAdapter.h"

namespace zk {

HNMSPISinglePredecessorLinkReader::HNMSPISinglePredecessorLinkReader(int32_t taskUID, int32_t preTaskUID,
                                                                     int16_t relType, int32_t lag, int16_t lagFormat,
                                                                     HNMSPIMPPConstraintReader* constraintReader)
    : HNMSPISimpleObjectReaderBase(constraintReader), taskUID_(taskUID), preTaskUID_(preTaskUID), relType_(relType),
      lag_(lag), lagFormat_(lagFormat), constraintReader_(constraintReader)
{
}

std::unique_ptr<HNMSPIXQAdapter> HNMSPISinglePredecessorLinkReader::newXQAdapter()
{
    return std::make_unique<HNMSPIXQPredecessorLinkAdapter>(this);
}

} // namespace zk
