#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPWriter.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/CompoundFile.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSL.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStream.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15AssignmentWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15CalendarWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15ConstraintWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15DocumentWriters.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15ResourceWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPP15TaskWriter.h"
#include "MicrosoftProject/MPPFilter/MPPExporter/MPPObjects/HNMPPData.h"

#include <algorithm>

namespace zk {

HNMPPFormatReader::HNMPPFormatReader(Ref<SSLStorage> storage, std::string name, std::string parentName)
    : storage_(std::move(storage)), name_(std::move(name)), parentName_(std::move(parentName))
{
}

HNMPPFormatReader::HNMPPFormatReader(Ref<SSLStream> stream, std::string name, std::string parentName)
    : stream_(std::move(stream)), name_(std::move(name)), parentName_(std::move(parentName))
{
}

int32_t HNMPPFormatReader::numberOfChildren() const { return storage_ ? storage_->childCount() : 0; }

std::unique_ptr<HNMPPFormatReader> HNMPPFormatReader::createChildReaderAtIndex(int32_t index) const
{
    if (!storage_)
        return nullptr;
    const std::optional<std::string> name = storage_->childNameByIndex(index);
    const int32_t type = storage_->childTypeByIndex(index);
    if (!name || type < 0)
        return nullptr;
    const std::u32string wide = SSL::wstringFromNSString(*name);
    if (type == kSSLInfoStorage) {
        Ref<SSLStorage> child = storage_->childStorageWithName(wide);
        return child ? std::make_unique<HNMPPFormatReader>(child, *name, name_) : nullptr;
    }
    Ref<SSLStream> child = storage_->childStreamWithName(wide);
    return child ? std::make_unique<HNMPPFormatReader>(child, *name, name_) : nullptr;
}

std::unique_ptr<HNMPPFormatReader> HNMPPFormatReader::createChildStreamReaderWithName(const std::string& name) const
{
    if (!storage_)
        return nullptr;
    Ref<SSLStream> child = storage_->childStreamWithName(SSL::wstringFromNSString(name));
    if (!child || storage_->lastError() != 0)
        return nullptr;
    return std::make_unique<HNMPPFormatReader>(child, name, name_);
}

std::optional<std::vector<uint8_t>> HNMPPFormatReader::getData() const
{
    if (!stream_ || !stream_->rewind())
        return std::nullopt;
    std::vector<uint8_t> bytes(stream_->bytesAvailable());
    if (!bytes.empty() && stream_->readBytes(uint32_t(bytes.size()), bytes.data()) != int64_t(bytes.size()))
        return std::nullopt;
    return bytes;
}

HNMPPFormatWriter::HNMPPFormatWriter(Ref<SSLStorage> storage, std::string name, std::string parentName)
    : storage_(std::move(storage)), name_(std::move(name)), parentName_(std::move(parentName))
{
}

HNMPPFormatWriter::HNMPPFormatWriter(Ref<SSLStream> stream, std::string name, std::string parentName)
    : stream_(std::move(stream)), name_(std::move(name)), parentName_(std::move(parentName))
{
}

std::unique_ptr<HNMPPFormatWriter> HNMPPFormatWriter::newChildWriterWithName(const std::string& name,
                                                                             bool isDirectory) const
{
    if (!storage_)
        return nullptr;
    const std::u32string wide = SSL::wstringFromNSString(name);
    if (isDirectory) {
        Ref<SSLStorage> child = storage_->createChildStorageWithName(wide);
        if (!child || storage_->lastError() != 0)
            return nullptr;
        return std::make_unique<HNMPPFormatWriter>(child, name, name_);
    }
    Ref<SSLStream> child = storage_->createChildStreamWithName(wide);
    if (!child || storage_->lastError() != 0)
        return nullptr;
    return std::make_unique<HNMPPFormatWriter>(child, name, name_);
}

bool HNMPPFormatWriter::writeData(const HNMPPData& data) const
{
    if (!stream_)
        return false;
    // The engine takes the block in sector-sized pieces.
    constexpr uint64_t kPiece = 512;
    const uint64_t size = data.dataSize();
    if (size == 0)
        return stream_->writeBuffer(data.data(), 0) && stream_->lastError() == 0;
    for (uint64_t at = 0; at < size; at += kPiece) {
        const auto length = int32_t(std::min(kPiece, size - at));
        if (!stream_->writeBuffer(data.data() + at, length) || stream_->lastError() != 0)
            return false;
    }
    return true;
}

bool HNMPPWriter::flushData(HNMPPData& data, const HNMPPFormatWriter& writer)
{
    const bool written = writer.writeData(data);
    data.clearBuffer();
    return written;
}

bool HNMPPWriter::writeStreamFromReader(const HNMPPFormatReader& reader, const HNMPPFormatWriter& writer)
{
    if (reader.isDirectory())
        return true;
    std::optional<std::vector<uint8_t>> bytes = reader.getData();
    if (!bytes)
        return false;
    if (bytes->empty())
        return true;
    HNMPPData block;
    block.writeData(bytes->data(), bytes->size());
    return flushData(block, writer);
}

bool HNMPPWriter::cloneStreamFromTemplate()
{
    if (reader_.isDirectory())
        return false;
    std::optional<std::vector<uint8_t>> bytes = reader_.getData();
    if (!bytes || bytes->empty())
        return false;
    HNMPPData block;
    block.writeData(bytes->data(), bytes->size());
    return flushData(block, writer_);
}

void HNMPPWriter::cloneChildStreamFromTemplate(const std::string& name)
{
    std::unique_ptr<HNMPPFormatReader> reader = reader_.createChildStreamReaderWithName(name);
    if (!reader)
        throw HNMPPWriterException("ReadFromStreamException", "Attempt to read " + name + " stream failed");
    std::unique_ptr<HNMPPFormatWriter> writer = writer_.newChildWriterWithName(name, false);
    if (!writer || !writeStreamFromReader(*reader, *writer))
        throw HNMPPWriterException("WriteToStreamException", "Attempt to write " + name + " stream failed");
}

std::vector<uint8_t> HNMPPWriter::readChildStreamFromTemplate(const std::string& name)
{
    std::unique_ptr<HNMPPFormatReader> reader = reader_.createChildStreamReaderWithName(name);
    if (!reader)
        return {};
    return reader->getData().value_or(std::vector<uint8_t>{});
}

void HNMPPWriter::writeChildStream(const std::string& name, HNMPPData& data)
{
    std::unique_ptr<HNMPPFormatWriter> writer = writer_.newChildWriterWithName(name, false);
    if (!writer || !flushData(data, *writer))
        throw HNMPPWriterException("WriteToStreamException", "Attempt to write " + name + " failed");
}

bool HNMPPWriter::keepProject(HNMPPProject& project)
{
    if (project_)
        return false;
    project_ = &project;
    return true;
}

bool HNMPPWriter::writeDataForProject(HNMPPProject&)
{
    if (!reader_.isDirectory()) {
        cloneStreamFromTemplate();
        return true;
    }
    const int32_t count = reader_.numberOfChildren();
    bool result = true;
    for (int32_t i = 0; i < count && result; ++i) {
        std::unique_ptr<HNMPPFormatReader> child = reader_.createChildReaderAtIndex(i);
        if (!child)
            return false;
        std::unique_ptr<HNMPPFormatWriter> out = writer_.newChildWriterWithName(child->getName(), child->isDirectory());
        result = out && writeStreamFromReader(*child, *out);
    }
    return result;
}

std::unique_ptr<HNMPPWriter> createMPPExporter(HNMPPFormatReader& reader, HNMPPFormatWriter& writer)
{
    const std::string& parent = writer.getParentName();
    const std::string& name = writer.getName();
    if (parent == "Root Entry") {
        if (name == "Props14")
            return std::make_unique<HNMPP15ProjectPropsWriter>(writer, reader);
        if (name == "\x05SummaryInformation" || name == "\x05DocumentSummaryInformation")
            return std::make_unique<HNMPP15SummaryInformationWriter>(writer, reader);
        return std::make_unique<HNMPPWriter>(writer, reader);
    }
    if (parent == "   214") {
        if (name == "CV_iew" || name == "CTable")
            return std::make_unique<HNMPP15CViewWriter>(writer, reader);
        if (name == "CEdl")
            return std::make_unique<HNMPP15CEdlWriter>(writer, reader);
        return std::make_unique<HNMPPWriter>(writer, reader);
    }
    if (parent == "   114") {
        if (name == "TBkndTask")
            return std::make_unique<HNMPP15TaskWriter>(writer, reader);
        if (name == "TBkndRsc")
            return std::make_unique<HNMPP15ResourceWriter>(writer, reader);
        if (name == "TBkndOutlCode")
            return std::make_unique<HNMPPWriter>(writer, reader);
        if (name == "TBkndCons")
            return std::make_unique<HNMPP15ConstraintWriter>(writer, reader);
        if (name == "TBkndCal")
            return std::make_unique<HNMPP15CalendarWriter>(writer, reader);
        if (name == "TBkndAssn")
            return std::make_unique<HNMPP15AssignmentWriter>(writer, reader);
        if (name == "Props")
            return std::make_unique<HNMPP15ProjectPropsWriter>(writer, reader);
    }
    return nullptr;
}

} // namespace zk
