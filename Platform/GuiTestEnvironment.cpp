// Linked into every test program that draws: before main() runs, the tests
// get Qt's windowless "offscreen" platform, the DejaVu fonts alone (through
// the build's own fontconfig file) and a device pixel ratio of 1 unless the
// test registration asked for another, so that text measures and renders
// the same on every machine whatever the user's environment says.

#include <cstdlib>

namespace {

const bool environmentSet = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("FONTCONFIG_FILE", ZK_TEST_FONTCONFIG, 1);
    setenv("QT_SCALE_FACTOR", "1", 0);
    return true;
}();

} // namespace

// Leak reports that are not ours: fontconfig keeps its configuration until
// the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
