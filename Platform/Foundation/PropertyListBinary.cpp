// The binary property-list form "bplist00":
//   header "bplist00"
//   objects, each a marker byte (kind in the high nibble, a small count or
//     size in the low one) and its payload
//   offset table: the offset of every object, offsetIntSize bytes each
//   trailer (32 bytes): 6 unused, offsetIntSize, objectRefSize, objectCount,
//     topObject, offsetTableOffset (the last three 8 bytes each)
// All multi-byte numbers are big-endian.

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/VFCharacterSet.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

namespace zk {

namespace {

constexpr uint8_t header[8] = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
constexpr size_t headerSize = 8;
constexpr size_t trailerSize = 32;

// ---------------------------------------------------------------- writing

int byteCountFor(uint64_t n)
{
    if (n < (uint64_t(1) << 8)) return 1;
    if (n < (uint64_t(1) << 16)) return 2;
    if (n < (uint64_t(1) << 32)) return 4;
    return 8;
}

void appendBigEndian(Data& out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Scalars are shared when equal (same kind, same bits), keyed in a sorted
// map so that sharing does not depend on hashing.
struct ScalarKey {
    int kind;
    std::string bytes;
    friend bool operator<(const ScalarKey& a, const ScalarKey& b)
    {
        return a.kind != b.kind ? a.kind < b.kind : a.bytes < b.bytes;
    }
};

bool isASCII(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// UTF-8 to UTF-16 code units; false for malformed UTF-8.
bool toUTF16(std::string_view s, std::u16string& out)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        char32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else return false;
        if (i + len > s.size())
            return false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += len;
    }
    return true;
}

class BinaryWriter {
public:
    bool write(const Value& top, Data& out, Error* error)
    {
        if (!flatten(top, error))
            return false;
        refSize_ = byteCountFor(objects_.size());
        out.assign(header, header + headerSize);
        std::vector<uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const Entry& e : objects_) {
            offsets.push_back(out.size());
            writeObject(e, out);
        }
        uint64_t tableOffset = out.size();
        int offsetSize = byteCountFor(tableOffset);
        for (uint64_t o : offsets)
            appendBigEndian(out, o, offsetSize);
        out.insert(out.end(), 6, 0);
        out.push_back(uint8_t(offsetSize));
        out.push_back(uint8_t(refSize_));
        appendBigEndian(out, objects_.size(), 8);
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, tableOffset, 8);
        return true;
    }

private:
    struct Entry {
        Value value;                 // scalars and containers alike (cheap: containers are shared)
        std::vector<uint64_t> refs;  // arrays: elements; dictionaries: keys, then values
    };

    // Gives objects their numbers in the order they are written: a
    // container, then (for a dictionary) its keys, then its values, each
    // flattened depth first. Answers the object's number through `index`.
    bool flatten(const Value& v, Error* error, uint64_t* index = nullptr)
    {
        if (isUID(v)) {
            if (index)
                *index = objects_.size();
            objects_.push_back(Entry{v, {}});
            return true;
        }
        if (std::optional<ScalarKey> key = scalarKey(v)) {
            auto [it, inserted] = scalars_.emplace(*key, objects_.size());
            if (index)
                *index = it->second;
            if (!inserted)
                return true;
            if (v.isString() && !isASCII(v.stringValue())) {
                std::u16string u;
                if (!toUTF16(v.stringValue(), u))
                    return fail(error, PropertyListErrorDomain, PropertyListWriteInvalidError,
                                "A property-list string is not valid UTF-8.");
            }
            objects_.push_back(Entry{v, {}});
            return true;
        }
        switch (v.type()) {
        case Value::Type::Array:
        case Value::Type::Dictionary:
            break;
        case Value::Type::Object:
            return fail(error, PropertyListErrorDomain, PropertyListWriteInvalidError,
                        "A property list cannot hold an object reference.");
        default:
            return fail(error, PropertyListErrorDomain, PropertyListWriteInvalidError,
                        "A property list cannot hold a null value.");
        }
        uint64_t self = objects_.size();
        if (index)
            *index = self;
        objects_.push_back(Entry{v, {}});
        std::vector<uint64_t> refs;
        uint64_t r = 0;
        if (v.isArray()) {
            for (const Value& e : v.arrayValue()) {
                if (!flatten(e, error, &r))
                    return false;
                refs.push_back(r);
            }
        } else {
            for (const auto& [k, e] : v.dictionaryValue()) {
                if (!flatten(Value(k), error, &r))
                    return false;
                refs.push_back(r);
            }
            for (const auto& [k, e] : v.dictionaryValue()) {
                if (!flatten(e, error, &r))
                    return false;
                refs.push_back(r);
            }
        }
        objects_[self].refs = std::move(refs);
        return true;
    }

    // {"CF$UID": n} with n >= 0 is a keyed archive's object reference,
    // written with the format's own UID marker.
    static bool isUID(const Value& v)
    {
        if (!v.isDictionary() || v.dictionaryValue().size() != 1)
            return false;
        const auto& [key, value] = *v.dictionaryValue().begin();
        return key == "CF$UID" && value.isInteger() && value.integerValue() >= 0;
    }

    static std::optional<ScalarKey> scalarKey(const Value& v)
    {
        auto bits = [](auto x) {
            std::string s(sizeof x, '\0');
            std::memcpy(s.data(), &x, sizeof x);
            return s;
        };
        switch (v.type()) {
        case Value::Type::Bool: return ScalarKey{1, v.boolValue() ? "1" : "0"};
        case Value::Type::Integer: return ScalarKey{2, bits(v.integerValue())};
        case Value::Type::Real: return ScalarKey{3, bits(v.doubleValue())};
        case Value::Type::String: return ScalarKey{4, v.stringValue()};
        case Value::Type::Data:
            return ScalarKey{5, std::string(v.dataValue().begin(), v.dataValue().end())};
        case Value::Type::Date: return ScalarKey{6, bits(v.dateValue().timeIntervalSinceReferenceDate)};
        default: return std::nullopt;
        }
    }

    static void writeSize(Data& out, uint8_t marker, uint64_t size)
    {
        if (size < 15) {
            out.push_back(uint8_t(marker | size));
            return;
        }
        out.push_back(uint8_t(marker | 0x0F));
        int n = byteCountFor(size);
        out.push_back(uint8_t(0x10 | std::countr_zero(unsigned(n))));
        appendBigEndian(out, size, n);
    }

    void writeObject(const Entry& e, Data& out) const
    {
        const Value& v = e.value;
        switch (v.type()) {
        case Value::Type::Bool:
            out.push_back(v.boolValue() ? 0x09 : 0x08);
            break;
        case Value::Type::Integer: {
            int64_t i = v.integerValue();
            if (i < 0) {
                out.push_back(0x13);
                appendBigEndian(out, uint64_t(i), 8);
            } else {
                int n = byteCountFor(uint64_t(i));
                out.push_back(uint8_t(0x10 | std::countr_zero(unsigned(n))));
                appendBigEndian(out, uint64_t(i), n);
            }
            break;
        }
        case Value::Type::Real:
            out.push_back(0x23);
            appendBigEndian(out, std::bit_cast<uint64_t>(v.doubleValue()), 8);
            break;
        case Value::Type::Date:
            out.push_back(0x33);
            appendBigEndian(out, std::bit_cast<uint64_t>(v.dateValue().timeIntervalSinceReferenceDate), 8);
            break;
        case Value::Type::Data:
            writeSize(out, 0x40, v.dataValue().size());
            out.insert(out.end(), v.dataValue().begin(), v.dataValue().end());
            break;
        case Value::Type::String: {
            const std::string& s = v.stringValue();
            if (isASCII(s)) {
                writeSize(out, 0x50, s.size());
                out.insert(out.end(), s.begin(), s.end());
            } else {
                std::u16string u;
                toUTF16(s, u);
                writeSize(out, 0x60, u.size());
                for (char16_t c : u)
                    appendBigEndian(out, c, 2);
            }
            break;
        }
        case Value::Type::Array:
            writeSize(out, 0xA0, e.refs.size());
            for (uint64_t r : e.refs)
                appendBigEndian(out, r, refSize_);
            break;
        case Value::Type::Dictionary:
            if (isUID(v)) {
                const uint64_t uid = uint64_t(v.dictionaryValue().begin()->second.integerValue());
                const int n = byteCountFor(uid);
                out.push_back(uint8_t(0x80 | (n - 1)));
                appendBigEndian(out, uid, n);
                break;
            }
            writeSize(out, 0xD0, e.refs.size() / 2);
            for (uint64_t r : e.refs)
                appendBigEndian(out, r, refSize_);
            break;
        default:
            break;
        }
    }

    std::vector<Entry> objects_;
    std::map<ScalarKey, uint64_t> scalars_;
    int refSize_ = 1;
};

// ---------------------------------------------------------------- reading

struct ReadFailure {
    long code;
    std::string message;
};

class BinaryReader {
public:
    explicit BinaryReader(const Data& data) : d_(data) {}

    Value read()
    {
        if (d_.size() < headerSize + trailerSize || std::memcmp(d_.data(), header, headerSize) != 0)
            corrupt("The data is too short for a binary property list or lacks its header.");
        const uint8_t* t = d_.data() + d_.size() - trailerSize;
        offsetSize_ = t[6];
        refSize_ = t[7];
        uint64_t count = bigEndian(t + 8, 8);
        uint64_t top = bigEndian(t + 16, 8);
        tableOffset_ = bigEndian(t + 24, 8);
        if (!validIntSize(offsetSize_) || !validIntSize(refSize_))
            corrupt("The trailer gives an offset or reference size other than 1, 2, 4 or 8 bytes.");
        if (count == 0 || top >= count)
            corrupt("The trailer gives no objects or a top object outside the object table.");
        if (tableOffset_ < headerSize + 1 || tableOffset_ > d_.size() - trailerSize)
            corrupt("The offset table lies outside the data.");
        uint64_t tableBytes = d_.size() - trailerSize - tableOffset_;
        if (tableBytes / offsetSize_ < count)
            corrupt("The object count is larger than the offset table.");
        if (tableBytes != count * offsetSize_)
            corrupt("Unexpected bytes follow the offset table.");
        if (refSize_ < 8 && count > (uint64_t(1) << (8 * refSize_)))
            corrupt("The object count does not fit the reference size.");
        count_ = count;
        cache_.resize(count);
        size_.assign(count, 0);
        state_.assign(count, 0);
        Value v = readObject(top, 0);
        return v;
    }

private:
    [[noreturn]] static void corrupt(std::string message)
    {
        throw ReadFailure{PropertyListReadCorruptError, std::move(message)};
    }
    [[noreturn]] static void unsupported(std::string message)
    {
        throw ReadFailure{PropertyListReadUnsupportedError, std::move(message)};
    }
    static bool validIntSize(uint8_t n) { return n == 1 || n == 2 || n == 4 || n == 8; }

    static uint64_t bigEndian(const uint8_t* p, int n)
    {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    // Bytes [pos, pos + n) must lie within the object area.
    void need(uint64_t pos, uint64_t n, const char* what) const
    {
        if (pos > tableOffset_ || n > tableOffset_ - pos)
            corrupt(std::string(what) + " runs past the end of the object area.");
    }

    uint64_t objectOffset(uint64_t index) const
    {
        uint64_t o = bigEndian(d_.data() + tableOffset_ + index * offsetSize_, offsetSize_);
        if (o < headerSize || o >= tableOffset_)
            corrupt("An object offset points outside the object area.");
        return o;
    }

    // The count of a marker with the low nibble `low` at `pos` (just after
    // the marker); moves pos past an extended count.
    uint64_t readCount(uint8_t low, uint64_t& pos) const
    {
        if (low != 0x0F)
            return low;
        need(pos, 1, "A count");
        uint8_t m = d_[pos++];
        if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3)
            corrupt("An extended count is not an integer of 1, 2, 4 or 8 bytes.");
        int n = 1 << (m & 0x0F);
        need(pos, n, "A count");
        uint64_t c = bigEndian(d_.data() + pos, n);
        pos += n;
        return c;
    }

    uint64_t readRef(uint64_t pos) const
    {
        uint64_t r = bigEndian(d_.data() + pos, refSize_);
        if (r >= count_)
            corrupt("An object reference points outside the object table.");
        return r;
    }

    Value readObject(uint64_t index, int depth)
    {
        if (state_[index] == 2)
            return cache_[index];
        if (state_[index] == 1)
            corrupt("An array or dictionary contains itself.");
        if (depth > propertyListMaximumDepth)
            corrupt("Arrays and dictionaries are nested too deeply.");
        state_[index] = 1;
        uint64_t size = 1;
        Value v = parseObject(index, depth, size);
        size_[index] = size;
        cache_[index] = v;
        state_[index] = 2;
        return v;
    }

    // Objects may be shared by many references, which multiply when the
    // value is walked as a tree. The tree size (values counted once per
    // reference) is bounded by what the data can justify, so that shared
    // objects cannot stand for an exponential tree.
    uint64_t expansionLimit() const { return 16 * uint64_t(d_.size()) + 65536; }

    Value readChild(uint64_t pos, int depth, uint64_t& size)
    {
        uint64_t child = readRef(pos);
        Value v = readObject(child, depth + 1);
        size += size_[child];
        if (size > expansionLimit())
            corrupt("The property list refers to its shared objects too often.");
        return v;
    }

    Value parseObject(uint64_t index, int depth, uint64_t& size)
    {
        uint64_t pos = objectOffset(index);
        uint8_t marker = d_[pos++];
        uint8_t kind = marker >> 4, low = marker & 0x0F;
        switch (kind) {
        case 0x0:
            if (marker == 0x08) return Value(false);
            if (marker == 0x09) return Value(true);
            unsupported("The property list holds a null or fill object.");
        case 0x1: {
            if (low > 4)
                corrupt("An integer has an unsupported size.");
            int n = 1 << low;
            need(pos, n, "An integer");
            if (n == 16) {
                // Accepted when it fits 64 bits: the high half is the sign
                // extension of the low half.
                uint64_t hi = bigEndian(d_.data() + pos, 8), lo = bigEndian(d_.data() + pos + 8, 8);
                if (hi != ((lo >> 63) ? ~uint64_t(0) : 0))
                    unsupported("An integer does not fit 64 bits.");
                return Value(static_cast<long long>(int64_t(lo)));
            }
            uint64_t u = bigEndian(d_.data() + pos, n);
            // 1, 2 and 4 bytes are unsigned, 8 bytes signed.
            return Value(static_cast<long long>(int64_t(u)));
        }
        case 0x2:
            if (low == 2) {
                need(pos, 4, "A real");
                return Value(double(std::bit_cast<float>(uint32_t(bigEndian(d_.data() + pos, 4)))));
            }
            if (low == 3) {
                need(pos, 8, "A real");
                return Value(std::bit_cast<double>(bigEndian(d_.data() + pos, 8)));
            }
            corrupt("A real has a size other than 4 or 8 bytes.");
        case 0x3:
            if (marker != 0x33)
                corrupt("A date has a size other than 8 bytes.");
            need(pos, 8, "A date");
            return Value(SystemDate(std::bit_cast<double>(bigEndian(d_.data() + pos, 8))));
        case 0x4: {
            uint64_t n = readCount(low, pos);
            need(pos, n, "Data");
            return Value(Data(d_.begin() + pos, d_.begin() + pos + n));
        }
        case 0x5: {
            uint64_t n = readCount(low, pos);
            need(pos, n, "A string");
            std::string s(d_.begin() + pos, d_.begin() + pos + n);
            if (!isASCII(s))
                corrupt("An ASCII string holds a byte above 127.");
            return Value(std::move(s));
        }
        case 0x6: {
            uint64_t n = readCount(low, pos);
            if (n > tableOffset_ / 2)
                corrupt("A string runs past the end of the object area.");
            need(pos, 2 * n, "A string");
            return Value(utf16ToUTF8(pos, n));
        }
        case 0x8: {
            // A keyed archive's reference to another object: read as the
            // dictionary {"CF$UID": n}, as the XML form writes it.
            const int n = low + 1;
            if (n > 8)
                unsupported("A UID is longer than 64 bits.");
            need(pos, n, "A UID");
            return Value(ValueDictionary{{"CF$UID", Value(static_cast<long long>(bigEndian(d_.data() + pos, n)))}});
        }
        case 0xA: {
            uint64_t n = readCount(low, pos);
            if (n > tableOffset_ / refSize_)
                corrupt("An array's count is larger than the data.");
            need(pos, n * refSize_, "An array");
            ValueArray a;
            a.reserve(n);
            for (uint64_t i = 0; i < n; ++i)
                a.push_back(readChild(pos + i * refSize_, depth, size));
            return Value(std::move(a));
        }
        case 0xD: {
            uint64_t n = readCount(low, pos);
            if (n > tableOffset_ / (2 * uint64_t(refSize_)))
                corrupt("A dictionary's count is larger than the data.");
            need(pos, 2 * n * refSize_, "A dictionary");
            ValueDictionary dict;
            for (uint64_t i = 0; i < n; ++i) {
                Value key = readChild(pos + i * refSize_, depth, size);
                if (!key.isString())
                    corrupt("A dictionary key is not a string.");
                Value value = readChild(pos + (n + i) * refSize_, depth, size);
                if (!dict.emplace(key.stringValue(), std::move(value)).second)
                    corrupt("A dictionary holds the key \"" + key.stringValue() + "\" twice.");
            }
            return Value(std::move(dict));
        }
        default:
            unsupported("The property list holds an object of an unsupported kind.");
        }
    }

    std::string utf16ToUTF8(uint64_t pos, uint64_t n) const
    {
        std::string out;
        out.reserve(n);
        for (uint64_t i = 0; i < n; ++i) {
            char32_t c = char32_t(bigEndian(d_.data() + pos + 2 * i, 2));
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (i + 1 >= n)
                    corrupt("A string ends within a surrogate pair.");
                char32_t lo = char32_t(bigEndian(d_.data() + pos + 2 * (i + 1), 2));
                if (lo < 0xDC00 || lo > 0xDFFF)
                    corrupt("A string holds an unpaired surrogate.");
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                corrupt("A string holds an unpaired surrogate.");
            }
            appendUTF8(out, c);
        }
        return out;
    }

    const Data& d_;
    int offsetSize_ = 0, refSize_ = 0;
    uint64_t tableOffset_ = 0, count_ = 0;
    std::vector<Value> cache_;
    std::vector<uint64_t> size_;  // tree size of each object read
    std::vector<uint8_t> state_;  // 0 unread, 1 being read, 2 read
};

} // namespace

std::optional<Data> binaryPropertyListData(const Value& value, Error* error)
{
    Data out;
    BinaryWriter writer;
    if (!writer.write(value, out, error))
        return std::nullopt;
    return out;
}

std::optional<Value> propertyListFromBinaryData(const Data& data, Error* error)
{
    try {
        return BinaryReader(data).read();
    } catch (const ReadFailure& f) {
        fail(error, PropertyListErrorDomain, f.code, "Binary property list: " + f.message);
        return std::nullopt;
    }
}

bool isBinaryPropertyListData(const Data& data)
{
    return data.size() >= headerSize && std::memcmp(data.data(), header, headerSize) == 0;
}

} // namespace zk
