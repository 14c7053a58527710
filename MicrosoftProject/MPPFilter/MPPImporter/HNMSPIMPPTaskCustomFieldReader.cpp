#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPTaskCustomFieldReader.h"

#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIMPPTaskReader.h"

#include <stdexcept>

namespace zk {

HNMSPIMPPTaskCustomFieldReader::HNMSPIMPPTaskCustomFieldReader(int32_t uid, HNMSPIMPPDataDirectoryReader* reader)
    : HNMSPICustomFieldsReader(uid, reader)
{
    if (!dynamic_cast<HNMSPIMPPTaskReader*>(reader))
        throw std::logic_error("Unexpected Reader class.");
    const HNMSPIMPPPropertyList& list = *reader->MPPPropertyList();
    cost_.count = list.taskCostCustomFields(&cost_.records);
    date_.count = list.taskDateCustomFields(&date_.records);
    duration_.count = list.taskDurationCustomFields(&duration_.records);
    finish_.count = list.taskFinishCustomFields(&finish_.records);
    number_.count = list.taskNumberCustomFields(&number_.records);
    outlineCode_.count = list.taskOutlineCodeCustomFields(&outlineCode_.records);
    start_.count = list.taskStartCustomFields(&start_.records);
    text_.count = list.taskTextCustomFields(&text_.records);
}

} // namespace zk
