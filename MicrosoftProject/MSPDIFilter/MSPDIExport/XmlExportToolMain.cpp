// XmlExportTool: plan packages into MS Project XML files (see XmlExportTool.h).

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/XmlExportTool.h"

int main(int argc, char** argv) { return zk::xmlExportToolMain(std::vector<std::string>(argv, argv + argc)); }
