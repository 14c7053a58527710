// MppFilterTool: converts MS Project MPP files into plan packages.
#include "MicrosoftProject/MPPFilter/MppFilterCommandLine.h"

int main(int argc, char** argv)
{
    return zk::mppFilterMain(std::vector<std::string>(argv, argv + argc));
}
