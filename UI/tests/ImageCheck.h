#pragma once
// Image checks against reference PNGs kept with the tests (tests/data). A
// pixel matches when no channel differs by more than the tolerance. On a
// mismatch the actual image and a difference image (red where pixels
// differ, the reference faded elsewhere) are written to the test's working
// folder and named in the failure. With ZK_UPDATE_REFERENCE_IMAGES=1 in the
// environment the references are written instead.

#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/QtBridge.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace zk::test {

inline ::testing::AssertionResult matchesReferenceImage(const Image& actual, const std::string& name, int tolerance = 16)
{
    const std::string reference = std::string(ZK_TEST_DATA_DIR) + "/" + name + ".png";
    const char* update = std::getenv("ZK_UPDATE_REFERENCE_IMAGES");
    if (update && std::string(update) == "1") {
        actual.writePNG(reference);
        return ::testing::AssertionSuccess() << "wrote " << reference;
    }
    Ref<Image> expected = Image::readPNG(reference);
    if (!expected)
        return ::testing::AssertionFailure() << "no reference image " << reference;
    const std::string actualPath = std::filesystem::absolute(name + ".actual.png").string();
    const std::string diffPath = std::filesystem::absolute(name + ".diff.png").string();
    if (expected->pixelWidth() != actual.pixelWidth() || expected->pixelHeight() != actual.pixelHeight()) {
        actual.writePNG(actualPath);
        return ::testing::AssertionFailure() << name << ": size " << actual.pixelWidth() << "x" << actual.pixelHeight()
                                             << ", reference " << expected->pixelWidth() << "x" << expected->pixelHeight()
                                             << "; actual image in " << actualPath;
    }
    QImage diff(actual.pixelWidth(), actual.pixelHeight(), QImage::Format_ARGB32);
    long different = 0;
    for (int y = 0; y < actual.pixelHeight(); ++y)
        for (int x = 0; x < actual.pixelWidth(); ++x) {
            uint32_t a = actual.pixel(x, y), e = expected->pixel(x, y);
            int worst = 0;
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((e >> shift) & 255)));
            if (worst > tolerance) {
                ++different;
                diff.setPixel(x, y, qRgba(255, 0, 0, 255));
            } else {
                int grey = 255 - (255 - qGray(static_cast<QRgb>(e))) * qAlpha(static_cast<QRgb>(e)) / 255 / 4;
                diff.setPixel(x, y, qRgba(grey, grey, grey, 255));
            }
        }
    if (different == 0)
        return ::testing::AssertionSuccess();
    actual.writePNG(actualPath);
    diff.save(QString::fromStdString(diffPath), "PNG");
    return ::testing::AssertionFailure() << name << ": " << different << " pixels differ by more than " << tolerance
                                         << "; actual image " << actualPath << ", difference image " << diffPath;
}

} // namespace zk::test
