#include "Mendrick/Model/VSSQL.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <date/date.h>
#include <random>

namespace zk {

std::string VSListOfPlaceholders(unsigned first, unsigned count)
{
    std::string out;
    for (unsigned i = 0; i < count; ++i) {
        if (i)
            out += ", ";
        out += '$';
        out += std::to_string(first + i);
    }
    return out;
}

std::string VSQuoteSubstringForLike(std::string_view text)
{
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '%';
    return out;
}

Data VSGenerateUniqueId()
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    Data oid(12);
    uint64_t a = generator(), b = generator();
    for (int i = 0; i < 8; ++i)
        oid[size_t(i)] = uint8_t(a >> (8 * i));
    for (int i = 0; i < 4; ++i)
        oid[size_t(8 + i)] = uint8_t(b >> (8 * i));
    return oid;
}

bool VSIsEmptyOid(const Value& oid)
{
    return oid.isNull() || (oid.isData() && oid.dataValue().empty()) || (oid.isString() && oid.stringValue().empty());
}

bool VSOidsEqual(const Value& a, const Value& b)
{
    bool emptyA = VSIsEmptyOid(a), emptyB = VSIsEmptyOid(b);
    if (emptyA || emptyB)
        return emptyA && emptyB;
    return a == b;
}

std::string VSHexString(const Data& data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t byte : data) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<Data> VSDataFromHexString(std::string_view hex)
{
    if (hex.size() % 2)
        return std::nullopt;
    Data out(hex.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int high = hexDigit(hex[2 * i]), low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out[i] = uint8_t(high * 16 + low);
    }
    return out;
}

// The offset is written by the login's clock check and read by any thread.
static std::atomic<double> serverClockOffset{0};

SystemDate VSServerNowDate::date() { return SystemDate::now().dateByAddingTimeInterval(serverClockOffset.load()); }
void VSServerNowDate::setOffset(double seconds) { serverClockOffset.store(seconds); }
double VSServerNowDate::offset() { return serverClockOffset.load(); }

std::string VSTimestampText(SystemDate date)
{
    using namespace std::chrono;
    // Whole microseconds, rounded, so that a date read from the server and
    // written back gives the very same timestamp.
    auto micros = int64_t(std::llround(date.unixTime() * 1e6));
    sys_time<microseconds> time{microseconds(micros)};
    auto day = floor<days>(time);
    date::year_month_day ymd{day};
    date::hh_mm_ss<microseconds> tod{time - day};
    // Room for the widest value of every field, so that nothing is cut.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02lld:%02lld:%02lld.%06lld+00", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), (long long)tod.hours().count(),
                  (long long)tod.minutes().count(), (long long)tod.seconds().count(),
                  (long long)tod.subseconds().count());
    return buffer;
}

std::optional<SystemDate> VSDateFromTimestampText(std::string_view text)
{
    // "YYYY-MM-DD[ HH:MM:SS[.ffffff]][+HH[:MM]]" as the server writes it in
    // a UTC session with the ISO date style.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    size_t pos = 0;
    auto number = [&](int digits, int& out) {
        out = 0;
        for (int i = 0; i < digits; ++i) {
            if (pos >= text.size() || text[pos] < '0' || text[pos] > '9')
                return false;
            out = out * 10 + (text[pos++] - '0');
        }
        return true;
    };
    auto expect = [&](char c) { return pos < text.size() && text[pos] == c ? (++pos, true) : false; };
    if (!number(4, y) || !expect('-') || !number(2, mo) || !expect('-') || !number(2, d))
        return std::nullopt;
    double fraction = 0;
    if (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T')) {
        ++pos;
        if (!number(2, h) || !expect(':') || !number(2, mi) || !expect(':') || !number(2, s))
            return std::nullopt;
        if (expect('.')) {
            double scale = 0.1;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                fraction += (text[pos++] - '0') * scale;
                scale /= 10;
            }
        }
    }
    int offsetSeconds = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        int sign = text[pos++] == '-' ? -1 : 1, oh = 0, om = 0;
        if (!number(2, oh))
            return std::nullopt;
        if (expect(':') && !number(2, om))
            return std::nullopt;
        offsetSeconds = sign * (oh * 3600 + om * 60);
    }
    if (pos != text.size())
        return std::nullopt;
    date::year_month_day ymd{date::year(y), date::month(unsigned(mo)), date::day(unsigned(d))};
    if (!ymd.ok())
        return std::nullopt;
    auto days = date::sys_days(ymd).time_since_epoch().count();
    double unix = double(days) * 86400.0 + h * 3600 + mi * 60 + s - offsetSeconds;
    // Fractions are kept in whole microseconds (the server's resolution).
    unix += std::round(fraction * 1e6) / 1e6;
    return SystemDate::fromUnixTime(unix);
}

std::string VSDescription(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
        return {};
    case Value::Type::Bool:
        return value.boolValue() ? "1" : "0";
    case Value::Type::Integer:
        return std::to_string(value.integerValue());
    case Value::Type::Real: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", value.doubleValue());
        return buffer;
    }
    case Value::Type::String:
        return value.stringValue();
    case Value::Type::Date:
        return VSTimestampText(value.dateValue());
    case Value::Type::Data:
        return VSHexString(value.dataValue());
    default:
        return {};
    }
}

} // namespace zk
