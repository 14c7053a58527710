#pragma once
// The plan XML as the MSPDI export reads it, and the MSPDI elements it
// writes, straight over libxml2 nodes: a plan of ten thousand tasks is read
// child by child without path queries, and each output element is one
// libxml2 node.
//
// Reading compares local names only, so a plan read with or without its
// default namespace reads alike. Writing puts every element in the MS Project
// namespace of the document's root and takes its text through mspeXmlText(),
// which drops what XML 1.0 cannot carry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _xmlNode;
struct _xmlNs;
struct _xmlDoc;

namespace zk {

using MSPENode = _xmlNode*;

// Reading.
bool mspeIsNamed(MSPENode node, std::string_view name);
MSPENode mspeChild(MSPENode parent, std::string_view name);
std::vector<MSPENode> mspeChildren(MSPENode parent, std::string_view name);
bool mspeHasChild(MSPENode parent, std::string_view name);
std::string mspeText(MSPENode node);
std::optional<std::string> mspeChildText(MSPENode parent, std::string_view name);
std::optional<std::string> mspeAttribute(MSPENode node, std::string_view name);
// The leading decimal number of a text (0 when it has none).
double mspeNumber(std::string_view text);
std::optional<double> mspeChildNumber(MSPENode parent, std::string_view name);

// The text with every character XML 1.0 cannot carry taken out: the control
// characters but tab, line feed and carriage return, U+FFFE, U+FFFF and
// lone surrogates; bytes that are no UTF-8 become U+FFFD.
std::string mspeXmlText(std::string_view text);
// The text without its line feeds, cleaned as above.
std::string mspeLineText(std::string_view text);

// Elements made for a caller that may or may not put them into the tree:
// those still outside it when the holder goes are freed.
struct MSPEOwnedNodes {
    MSPEOwnedNodes() = default;
    MSPEOwnedNodes(const MSPEOwnedNodes&) = delete;
    MSPEOwnedNodes& operator=(const MSPEOwnedNodes&) = delete;
    MSPEOwnedNodes(MSPEOwnedNodes&& other) noexcept : nodes(std::move(other.nodes)) { other.nodes.clear(); }
    MSPEOwnedNodes& operator=(MSPEOwnedNodes&& other) noexcept
    {
        std::swap(nodes, other.nodes);
        return *this;
    }
    ~MSPEOwnedNodes();
    std::vector<MSPENode> nodes;
};

// The MSPDI text of a date ("2027-01-04T08:00:00" in the user's zone);
// the texts of dates met before are kept, since tasks and their
// assignments share most dates.
std::string mspeMspdiDate(double timeIntervalSinceReferenceDate);

// Writing: elements in the document's MS Project namespace.
class MSPEWriter {
public:
    // A document whose root is "Project" declaring the namespace.
    MSPEWriter();
    ~MSPEWriter();
    MSPEWriter(const MSPEWriter&) = delete;
    MSPEWriter& operator=(const MSPEWriter&) = delete;

    MSPENode root() const;
    _xmlDoc* document() const { return document_; }
    // A new element appended to the parent, with text when given.
    MSPENode add(MSPENode parent, std::string_view name);
    MSPENode add(MSPENode parent, std::string_view name, std::string_view text);
    // A new element not yet in the tree.
    MSPENode make(std::string_view name);
    static void append(MSPENode parent, MSPENode child);
    // A new element with text inserted as the parent's first element child.
    MSPENode addFirst(MSPENode parent, std::string_view name, std::string_view text);
    // A deep copy, not yet in the tree.
    MSPENode copy(MSPENode node);
    void comment(MSPENode parent, std::string_view text);
    // The document pretty printed, UTF-8 with its declaration.
    std::string serialize() const;
    // The same text as libxml2 writes it: the reference for serialize(),
    // and its fallback for nodes it does not write itself.
    std::string serializeWithLibxml() const;

private:
    _xmlDoc* document_;
    _xmlNs* namespace_;
};

} // namespace zk
