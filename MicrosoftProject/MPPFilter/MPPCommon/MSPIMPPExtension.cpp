#include "MicrosoftProject/MPPFilter/MPPCommon/MSPIMPPExtension.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "Platform/Foundation/Calendar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace zk {

namespace {

int clampMinutesOrSeconds(int64_t v) { return int(std::clamp<int64_t>(v, 0, 59)); }

std::string hoursMinutesSeconds(long long hours, int minutes, int seconds)
{
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02d:%02d", hours, minutes, seconds);
    return text;
}

} // namespace

std::string stringWithBytes(const uint8_t* bytes, size_t length, int format)
{
    std::string out;
    char text[8];
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = bytes[i];
        switch (format) {
        case 0:
            if (b < 0x80) {
                out.push_back(char(b));
            } else {
                out.push_back(char(0xC0 | (b >> 6)));
                out.push_back(char(0x80 | (b & 0x3F)));
            }
            break;
        case 1:
            std::snprintf(text, sizeof text, "%u", unsigned(b));
            out += text;
            break;
        case 2:
            if (i > 0 && i % 4 == 0)
                out.push_back(' ');
            std::snprintf(text, sizeof text, "%02x", unsigned(b));
            out += text;
            break;
        default:
            return {};
        }
    }
    return out;
}

std::string stringWithDuration(int64_t count)
{
    int64_t hours = count / 600;
    int64_t minutes = (count - 600 * hours) / 10;
    int64_t seconds = (count - 600 * hours - 10 * minutes) * 6;
    return hoursMinutesSeconds(hours, clampMinutesOrSeconds(minutes), clampMinutesOrSeconds(seconds));
}

std::string stringWithTimeSpan(int64_t span)
{
    int64_t hours = span / 3600000000LL;
    int64_t remainder = span - hours * 3600000000LL;
    int64_t minutes = remainder / 60000000;
    int64_t seconds = (remainder - minutes * 60000000) / 1000000;
    return hoursMinutesSeconds(hours, clampMinutesOrSeconds(minutes), clampMinutesOrSeconds(seconds));
}

std::string stringWithDurationTimeSpan(int64_t span)
{
    char text[64];
    if (span < 0)
        return "PT0H00M00S";
    int64_t hours = span / 3600000000LL;
    int64_t remainder = span - hours * 3600000000LL;
    int64_t minutes = remainder / 60000000;
    int64_t seconds = (remainder - minutes * 60000000) / 1000000;
    std::snprintf(text, sizeof text, "PT%lldH%02dM%02dS", static_cast<long long>(hours), clampMinutesOrSeconds(minutes),
                  clampMinutesOrSeconds(seconds));
    return text;
}

const MSPIMPPDateFormatter& dateToStringFormatter()
{
    static const MSPIMPPDateFormatter formatter;
    return formatter;
}

std::string stringWithDateTime(SystemDate date)
{
    return dateToStringFormatter().stringFromDate(date);
}

std::string MSPIMPPDateFormatter::stringFromDate(SystemDate date) const
{
    std::time_t t = std::time_t(std::floor(date.unixTime()));
    std::tm parts{};
    if (!::gmtime_r(&t, &parts))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

Data dataWithStream(SSLStream& stream, uint32_t length)
{
    // The length may come from a file: the data never outgrows the stream.
    Data data(std::min(length, stream.bytesAvailable()), 0);
    if (!data.empty())
        stream.readBytes(uint32_t(data.size()), data.data());
    return data;
}

std::optional<SystemDate> dateWithDateComponents(const DateComponents& components)
{
    return Calendar(Calendar::systemTimeZoneName()).dateFromComponents(components);
}

} // namespace zk
