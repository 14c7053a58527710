#pragma once
// Copying a template MPP file entry by entry. A format reader walks the
// template's storages and streams; a format writer makes the entries of the
// output; HNMPPWriter, the base of every per-entry writer, copies a template
// entry unchanged, and its subclasses rewrite the entries that carry the
// project. createMPPExporter chooses the writer of an output entry by its
// parent's name and its own.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class HNMPPData;
class HNMPPProject;
class SSLStorage;
class SSLStream;

// A storage or a stream of the template.
class HNMPPFormatReader {
public:
    HNMPPFormatReader(Ref<SSLStorage> storage, std::string name, std::string parentName);
    HNMPPFormatReader(Ref<SSLStream> stream, std::string name, std::string parentName);

    const std::string& getName() const { return name_; }
    const std::string& getParentName() const { return parentName_; }
    bool isDirectory() const { return storage_ != nullptr; }
    int32_t numberOfChildren() const;
    std::unique_ptr<HNMPPFormatReader> createChildReaderAtIndex(int32_t index) const;
    std::unique_ptr<HNMPPFormatReader> createChildStreamReaderWithName(const std::string& name) const;
    // The whole stream; none over a storage or when the read fails.
    std::optional<std::vector<uint8_t>> getData() const;

private:
    Ref<SSLStorage> storage_;
    Ref<SSLStream> stream_;
    std::string name_;
    std::string parentName_;
};

// A new storage or stream of the output.
class HNMPPFormatWriter {
public:
    HNMPPFormatWriter(Ref<SSLStorage> storage, std::string name, std::string parentName);
    HNMPPFormatWriter(Ref<SSLStream> stream, std::string name, std::string parentName);

    const std::string& getName() const { return name_; }
    const std::string& getParentName() const { return parentName_; }
    bool isDirectory() const { return storage_ != nullptr; }
    // Null when the engine cannot make the entry (or this is a stream).
    std::unique_ptr<HNMPPFormatWriter> newChildWriterWithName(const std::string& name, bool isDirectory) const;
    // Appends the block's bytes to the stream; false over a storage or when
    // the engine reports an error.
    bool writeData(const HNMPPData& data) const;

private:
    Ref<SSLStorage> storage_;
    Ref<SSLStream> stream_;
    std::string name_;
    std::string parentName_;
};

class HNMPPWriter {
public:
    HNMPPWriter(HNMPPFormatWriter& writer, HNMPPFormatReader& reader) : writer_(writer), reader_(reader) {}
    virtual ~HNMPPWriter() = default;

    // The base copies the template entry: a stream whole, a storage with
    // copies of its streams (storages inside it come out empty).
    virtual bool writeDataForProject(HNMPPProject& project);

    bool cloneStreamFromTemplate();
    // Throws ReadFromStreamException / WriteToStreamException.
    void cloneChildStreamFromTemplate(const std::string& name);
    // The bytes of the template storage's child stream; empty when missing.
    std::vector<uint8_t> readChildStreamFromTemplate(const std::string& name);
    static bool writeStreamFromReader(const HNMPPFormatReader& reader, const HNMPPFormatWriter& writer);
    // Hands the block to the stream and clears it; answers the write's result.
    static bool flushData(HNMPPData& data, const HNMPPFormatWriter& writer);

protected:
    // Makes the child stream `name` and flushes the block into it; throws
    // WriteToStreamException "Attempt to write <name> failed" on failure.
    void writeChildStream(const std::string& name, HNMPPData& data);
    // Keeps the project; false when one is kept already (a writer serves once).
    bool keepProject(HNMPPProject& project);

    HNMPPFormatWriter& writer_;
    HNMPPFormatReader& reader_;
    HNMPPProject* project_ = nullptr;
};

// The writer of an output entry; null for an entry the writer cannot place.
std::unique_ptr<HNMPPWriter> createMPPExporter(HNMPPFormatReader& reader, HNMPPFormatWriter& writer);

} // namespace zk
