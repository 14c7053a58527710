#pragma once
// Resources, notes and custom data of the MSPDI export. A staff, equipment
// or material resource becomes one `Resource` element (a group none); every
// resource, groups included, registers its schedule with the calendar
// export. Custom data keys become MS Project text fields, numbered in the
// order the export first meets them, tasks and resources apart.

#include "MicrosoftProject/MSPDIFilter/MSPDIExport/MSPEXml.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

class MSPEMapper;

class MSPEResourceMapper {
public:
    explicit MSPEResourceMapper(MSPEMapper& mapper) : mapper_(mapper) {}

    // The placeholder resource that takes the first resource ID.
    static MSPENode newDummyResourceWithMapper(MSPEMapper& mapper);
    // A new element outside the tree, or null for a group.
    MSPENode newResourceFromZKLXResource(MSPENode resource, MSPENode parentResource);
    int64_t resourceCalendarUID() const { return resourceCalendarUID_; }

private:
    MSPEMapper& mapper_;
    int64_t resourceCalendarUID_ = -1;
};

// The plain text of a plan "note": the "lit" texts of each paragraph's runs,
// a line feed after each paragraph; none without "text".
std::optional<std::string> mspeNotesFromZKLXNote(MSPENode note);

class MSPEUserDataMapper {
public:
    MSPEUserDataMapper(MSPEMapper& mapper, bool isTask) : mapper_(mapper), isTask_(isTask) {}
    // Appends one `ExtendedAttribute` value per key of the plan's
    // "user-data" element to the element. Keys and values of different
    // counts throw std::logic_error.
    void addExtendedAttributesFromUserData(MSPENode userData, MSPENode toElement);
    // The field id of a key registered before (empty for a key left out),
    // or none.
    std::optional<std::string> getExtendedAttributeIdByName(const std::string& name);
    // Registers the key and writes its definition; answers its field id, or
    // nothing when all 30 custom text fields of the kind are taken.
    std::optional<std::string> addExtendedAttribute(const std::string& name);

private:
    MSPEMapper& mapper_;
    bool isTask_;
};

} // namespace zk
