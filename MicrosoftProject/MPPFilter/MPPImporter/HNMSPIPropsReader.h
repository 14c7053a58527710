#pragma once
// Reads one props stream by property ID: an MPP property list (the "Props"
// streams) or an OLE property set (the summary-information streams, told
// apart by their first bytes FE FF). The stream is indexed once, at creation;
// the reads then seek to the recorded place.
//
// MPP property list: a 16-byte header with the i16 item count at 12, then
// items of i32 size S, i32 property ID, u32 not read, S bytes of value and
// one padding byte when S is odd.
//
// Property set: the properties of a summary-information section go to the
// plain map, those of a document-summary section (and of its user-defined
// second section) to the custom map; a dictionary maps property names to
// IDs. A section is never read beyond the stream's end.
//
// Reads answer false for an absent property or one whose recorded size is
// larger than the type; stream failures while indexing are logged
// ("ERROR: ..."). Property sets that break the format's rules (no or more
// than two sections, a dictionary in the first section, a foreign second
// section, two dictionaries) throw std::logic_error.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace zk {

class SSLStream;

class HNMSPIPropsReader : public Object {
public:
    explicit HNMSPIPropsReader(Ref<SSLStream> stream);

    const Ref<SSLStream>& stream() const { return stream_; }
    const std::string& name() const { return name_; }
    // The last error that was not logged yet.
    const std::optional<Error>& error() const { return error_; }

    bool getPropertySize(int32_t* size, int32_t property) const;
    bool getCustomPropertySize(int32_t* size, int32_t* type, int32_t property) const;
    // The ID of a property named in a dictionary.
    bool getCustomProperty(int32_t* propertyID, const std::string& propertyName) const;

    // `customProp` selects the document summary's properties.
    bool readPropertyByte(int8_t* value, int32_t property, bool customProp);
    bool readPropertyUByte(uint8_t* value, int32_t property, bool customProp);
    bool readPropertyShort(int16_t* value, int32_t property, bool customProp);
    bool readPropertyUShort(uint16_t* value, int32_t property, bool customProp);
    bool readPropertyInt(int32_t* value, int32_t property, bool customProp);
    bool readPropertyUInt(uint32_t* value, int32_t property, bool customProp);
    bool readPropertyFloat(float* value, int32_t property, bool customProp);
    bool readPropertyDouble(double* value, int32_t property, bool customProp);
    bool readPropertyByteArray(void* buffer, uint64_t length, int32_t property, bool customProp);
    // A 4-byte timestamp (time, then day); a null day gives no date and the
    // read still succeeds.
    bool readPropertyTimestamp(std::optional<SystemDate>* value, int32_t property, bool customProp);
    // The recorded bytes up to the first NUL, as UTF-8.
    bool readPropertyUTF8(std::string* text, int32_t property, bool customProp);
    // The recorded size halved, in UTF-16 units up to a NUL.
    bool readPropertyUnicode(std::string* text, int32_t property, bool customProp);
    // A property set string in the Windows code page given (65001 UTF-8,
    // 1200 UTF-16LE); control characters that XML cannot hold are dropped.
    bool readPropertyLPSTR(std::string* text, int32_t property, bool customProp, int16_t codepage);
    // A property set UTF-16 string: its recorded length counts characters.
    bool readPropertyLPWSTR(std::string* text, int32_t property, bool customProp);

    // Logs the pending error as "ERROR: ..." and clears it; answers true.
    bool processError();

private:
    struct Place {
        int32_t offset = 0;
        int32_t size = 0;
        int32_t type = 0;
    };
    using PlaceMap = std::map<int32_t, Place>;

    void initPropertyList();
    void initPropertySet();
    void readSection(uint32_t sectionOffset, PlaceMap* into, bool allowDictionary);
    void recordStreamError(const char* domain);
    // Reads exactly `count` bytes at `offset`; a failure is logged.
    bool readAt(int32_t offset, void* into, uint32_t count);
    const Place* find(int32_t property, bool customProp) const;
    template <typename T> bool readFixed(T* value, int32_t property, bool customProp, int32_t maxSize);

    Ref<SSLStream> stream_;
    std::string name_;
    PlaceMap propsMap_;
    std::map<std::string, int32_t> propsNameMap_;
    PlaceMap customPropsMap_;
    std::optional<Error> error_;
};

} // namespace zk
