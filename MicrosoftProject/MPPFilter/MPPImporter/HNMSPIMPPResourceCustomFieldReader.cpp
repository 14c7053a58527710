#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPResourceCustomFieldReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPDataDirectoryReader.h"

#include <stdexcept>

namespace zk {

HNMSPIMPPResourceCustomFieldReader::HNMSPIMPPResourceCustomFieldReader(int32_t uid,
                                                                       HNMSPIMPPDataDirectoryReader* reader)
    : HNMSPICustomFieldsReader(uid, reader)
{
    if (reader->name() != "TBkndRsc")
        throw std::logic_error("Unexpected Reader class.");
    const HNMSPIMPPPropertyList& list = *reader->MPPPropertyList();
    cost_.count = list.resourceCostCustomFields(&cost_.records);
    date_.count = list.resourceDateCustomFields(&date_.records);
    duration_.count = list.resourceDurationCustomFields(&duration_.records);
    finish_.count = list.resourceFinishCustomFields(&finish_.records);
    number_.count = list.resourceNumberCustomFields(&number_.records);
    outlineCode_.count = list.resourceOutlineCodeCustomFields(&outlineCode_.records);
    start_.count = list.resourceStartCustomFields(&start_.records);
    text_.count = list.resourceTextCustomFields(&text_.records);
}

} // namespace zk
