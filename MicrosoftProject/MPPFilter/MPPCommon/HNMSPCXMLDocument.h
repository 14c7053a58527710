#pragma once
// An XML document of the node model: made with a root element or parsed
// from data, text or a file, with its declaration's version, encoding and
// standalone flag kept in the libxml2 document itself.
//
// Parsing is safe for untrusted files: no network, no DTD loading, no entity
// expansion, libxml2's limits on depth and sizes. White space between
// elements is not kept.

#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPCXMLElement.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

struct _xmlDoc;

namespace zk {

// Codes of MSPCXMLErrorDomain for parsing.
enum : long {
    MSPCXMLNoDataError = 0,
    MSPCXMLNotParsableError = 1,
};

class HNMSPCXMLDocument : public HNMSPCXMLNode {
public:
    // A document of version "1.0"; a given element becomes the root.
    static Ref<HNMSPCXMLDocument> withRootElement(const Ref<HNMSPCXMLElement>& root);
    // Null with code 0 for no data, 1 for data that does not parse. The
    // options are accepted and not used.
    static Ref<HNMSPCXMLDocument> withData(const Data& data, unsigned options, Error* error);
    static Ref<HNMSPCXMLDocument> withXMLString(std::string_view xml, unsigned options, Error* error);
    // A file that cannot be read gives code 0.
    static Ref<HNMSPCXMLDocument> withContentsOfURL(const std::string& path, unsigned options, Error* error);
    // Cuts the root element's default-namespace declaration out of the text
    // before parsing, so that path queries need no prefixes; *xmlns (when
    // given) receives the URI that was cut, or none. A file that cannot be
    // read gives the reading error.
    static Ref<HNMSPCXMLDocument> withContentsOfURL(const std::string& path, unsigned options,
                                                    std::optional<std::string>* xmlns, Error* error);
    // The wrapper of a libxml2 document; null for anything else.
    static Ref<HNMSPCXMLDocument> nodeWithPrimitive(_xmlNode* item);

    // The text with the last default-namespace declaration of its head (up
    // to and including the second ">") cut out; *xmlns receives its URI.
    static std::string stringByCuttingDefaultNamespace(std::string_view text, std::optional<std::string>* xmlns);

    void setVersion(std::optional<std::string_view> version);
    void setCharacterEncoding(std::optional<std::string_view> encoding);
    void setStandalone(bool standalone);
    // A former root is taken out of the tree.
    void setRootElement(const Ref<HNMSPCXMLElement>& root);
    Ref<HNMSPCXMLElement> rootElement() const;
    _xmlDoc* xmlDoc() const { return reinterpret_cast<_xmlDoc*>(item_); }

    Data XMLData() const { return XMLDataWithOptions(0); }
    Data XMLDataWithOptions(unsigned options) const;

protected:
    explicit HNMSPCXMLDocument(_xmlNode* item) : HNMSPCXMLNode(item) {}
    friend class HNMSPCXMLNode;
};

} // namespace zk
