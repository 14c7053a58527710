#include "App/ZKRegistryFill.h"

#include "App/ZKHTMLExporter.h"
#include "App/ZKMSPDIImporter.h"
#include "App/ZKMSPExporter.h"
#include "App/ZKStatusBoardExporter.h"
#include "App/ZKZarvik2Exporter.h"
#include "App/ZKZarvik2Importer.h"
#include "App/ZKZarvikExporter.h"
#include "Model/Plan/ZKResource.h"

namespace zk {

const std::vector<void (*)()>& exporterRegistrations()
{
    static const std::vector<void (*)()> writers = {&ZKHTMLExporter::registerClass, &ZKStatusBoardExporter::registerClass,
                                                    &ZKZarvik2Exporter::registerClass, &ZKZarvikExporter::registerClass,
                                                    &ZKMSPExporter::registerClass};
    return writers;
}

const std::vector<void (*)()>& importerRegistrations()
{
    static const std::vector<void (*)()> readers = {&ZKZarvik2Importer::registerClass, &ZKMSPDIImporter::registerClass};
    return readers;
}

} // namespace zk
