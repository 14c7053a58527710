#pragma once
// Stand-ins shared by the style and text tests: a graphic that records the
// change flags it is told, and a round trip of a dictionary through Python's
// plistlib.

#include "Platform/Foundation/PropertyList.h"
#include "StrovaneShapes/Styles/StyleGraphic.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zk::test {

struct RecordingGraphic : StyleGraphic {
    std::vector<int64_t> changes;
    bool artboard = false, background = false, line = false, shaped = false;
    void didChange(int64_t flags) override { changes.push_back(flags); }
    bool isOnArtboardLayer() const override { return artboard; }
    bool isCanvasBackgroundGraphic() const override { return background; }
    bool isLineGraphic() const override { return line; }
    bool isShapedGraphic() const override { return shaped; }
};

// Writes the value as an XML property list, lets plistlib read it and
// write it again (binary form), and reads that back.
inline Value throughPlistlib(const Value& value)
{
    std::optional<Data> xml = propertyListData(value, PropertyListFormat::XML, nullptr);
    if (!xml)
        return Value();
    char in[] = "/tmp/zk-style-XXXXXX";
    int fd = mkstemp(in);
    if (fd < 0)
        return Value();
    if (write(fd, xml->data(), xml->size()) != ssize_t(xml->size())) {
        close(fd);
        return Value();
    }
    close(fd);
    std::string out = std::string(in) + ".out";
    std::string command = "python3 -c 'import plistlib,sys; d=plistlib.load(open(sys.argv[1],\"rb\")); "
                          "open(sys.argv[2],\"wb\").write(plistlib.dumps(d, fmt=plistlib.FMT_BINARY))' " +
                          std::string(in) + " " + out;
    int status = std::system(command.c_str());
    std::remove(in);
    std::ifstream file(out, std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    std::remove(out.c_str());
    if (status != 0)
        return Value();
    std::string bytes = buffer.str();
    std::optional<Value> read = propertyListFromData(Data(bytes.begin(), bytes.end()), nullptr);
    return read ? *read : Value();
}

} // namespace zk::test
