#pragma once
// Tree surgery shared by the node, element and document classes. libxml2's
// own linking functions merge adjacent texts and free the merged node, and
// its content setters free children: both would leave a wrapper with a
// destroyed item, so the node model links and unlinks items itself.

#include <libxml/tree.h>

#include <string>
#include <string_view>

namespace zk::xmlnode {

inline const xmlChar* xs(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
inline std::string str(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

// Installs the structured error handler of this thread (once per thread).
void setUp();
// The error recorded last on this thread, if any.
bool recordedError(int* code, std::string* message);
void clearRecordedError();
// Tells the wrapper of a declaration that no element declares it any more
// (defined with the node class).
void detachNamespaceWrapper(xmlNsPtr ns);

bool isChildKind(int type);
// Takes a wrapped or unwrapped item out of its parent (attribute list, child
// list or document root); the subtree keeps working namespaces and stops
// referring to the old document.
void unlinkItem(xmlNodePtr item);
// Destroys a parentless item; wrapped items inside it are unlinked first
// and live on.
void destroyItem(xmlNodePtr item);
// Unlinks a child and destroys it unless a wrapper holds it.
void removeItem(xmlNodePtr item);
// Links a parentless child-kind item before `next` (null: at the end).
void linkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr next);
// Links a parentless attribute at the end of the element's list.
void linkAttribute(xmlNodePtr element, xmlAttrPtr attribute);
// Clears every reference to `ns` in the subtree.
void forgetNamespace(xmlNodePtr root, xmlNsPtr ns);
// Sets an attribute's value text without parsing references.
void setAttributeValue(xmlAttrPtr attribute, const std::string* value);

} // namespace zk::xmlnode
