#include "MicrosoftProject/MPPFilter/MPPImporter/HNMSPIOLE2StreamError.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(OLE2StreamError, DescriptionListsThePresentDetailsInOrder)
{
    Error error = HNMSPIOLE2StreamError::errorWithStream(nullptr, "Unknown UID 7");
    error.userInfo[kOLE2InputStreamEOFKey] = "1";
    error.userInfo[kOLE2InputStreamSizeKey] = "4096";
    error.userInfo[kOLE2InputStreamNameKey] = "FixedData";
    const std::string text = HNMSPIOLE2StreamError::description(error);
    const std::string tail = text.substr(text.find(">:"));
    EXPECT_EQ(tail, ">:\n  GSFErrorCode=0\n  description='Unknown UID 7'\n  streamName='FixedData'\n"
                    "  streamSize=4096\n  streamEOF=YES");

    const Error bare = HNMSPIOLE2StreamError::errorWithStream(nullptr, "");
    const std::string bareText = HNMSPIOLE2StreamError::description(bare);
    EXPECT_EQ(bareText.substr(bareText.find(">:")), ">:\n  GSFErrorCode=0");
}

} // namespace
} // namespace zk
