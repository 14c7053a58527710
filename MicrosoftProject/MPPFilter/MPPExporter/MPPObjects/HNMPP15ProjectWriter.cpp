#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15ProjectWriter.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15AssignmentWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15CalendarWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15ResourceWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15TaskWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPProject.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPWriter.h"

namespace zk {

namespace {

bool writeEntry(HNMPPProject& project, HNMPPFormatReader& reader, HNMPPFormatWriter& writer)
{
    std::unique_ptr<HNMPPWriter> entryWriter = createMPPExporter(reader, writer);
    return entryWriter && entryWriter->writeDataForProject(project);
}

bool copyTemplate(HNMPPProject& project, SSLRoot& templateRoot, SSLRoot& outputRoot)
{
    Ref<SSLStorage> templateTop = templateRoot.rootStorage();
    Ref<SSLStorage> outputTop = outputRoot.rootStorage();
    if (!templateTop || !outputTop)
        return false;
    const std::string rootName = templateTop->storageName().value_or("Root Entry");
    HNMPPFormatReader templateReader(templateTop, rootName, "");
    HNMPPFormatWriter outputWriter(outputTop, "Root Entry", "");
    const int32_t count = templateReader.numberOfChildren();
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<HNMPPFormatReader> entry = templateReader.createChildReaderAtIndex(i);
        if (!entry)
            return false;
        std::unique_ptr<HNMPPFormatWriter> out = outputWriter.newChildWriterWithName(entry->getName(), entry->isDirectory());
        if (!out)
            return false;
        if (!entry->isDirectory()) {
            if (!writeEntry(project, *entry, *out))
                return false;
            continue;
        }
        const int32_t children = entry->numberOfChildren();
        for (int32_t k = 0; k < children; ++k) {
            std::unique_ptr<HNMPPFormatReader> child = entry->createChildReaderAtIndex(k);
            if (!child)
                return false;
            std::unique_ptr<HNMPPFormatWriter> childOut = out->newChildWriterWithName(child->getName(), child->isDirectory());
            if (!childOut || !writeEntry(project, *child, *childOut))
                return false;
        }
    }
    return true;
}

} // namespace

void HNMPP15ProjectWriter::preprocessProject(HNMPPProject& project)
{
    HNMPP15TaskWriter::preprocessProject(project);
    HNMPP15ResourceWriter::preprocessProject(project);
    HNMPP15AssignmentWriter::preprocessProject(project);
    HNMPP15CalendarWriter::preprocessProject(project);
}

bool HNMPP15ProjectWriter::writeProject(HNMPPProject& project, const std::string& outputPath,
                                        const std::string& templatePath)
{
    preprocessProject(project);
    Ref<SSLRoot> templateRoot = make<SSLRoot>(templatePath.c_str());
    if (templateRoot->lastError() != 0 || !templateRoot->engineRoot())
        return false;
    Ref<SSLRoot> outputRoot = SSLRoot::forWritingToFile(outputPath.c_str());
    if (!outputRoot || outputRoot->lastError() != 0)
        return false;
    const bool copied = copyTemplate(project, *templateRoot, *outputRoot);
    // The file is completed in every case; a failed completion fails the write.
    const bool completed = outputRoot->finishWriting();
    return copied && completed;
}

} // namespace zk
