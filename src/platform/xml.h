// The layout document's DOM: a read-only tree of nodes with named attributes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"
#include "platform/types.h"

namespace wendalore {

// The attributes of one element node.
class XmlAttributes {
 public:
  XmlAttributes() = default;
  XmlAttributes(const XmlAttributes&) = delete;
  XmlAttributes& operator=(const XmlAttributes&) = delete;
  virtual ~XmlAttributes() = default;
  // S_OK with the text of the attribute named exactly `name`, or with nullopt when the element
  // has no such attribute; a failure code when the lookup itself fails.
  virtual HRESULT GetNamedItem(std::u16string_view name, std::optional<std::u16string>* value) = 0;
  // The names of all the element's attributes, as GetNamedItem takes them, in document order.
  virtual HRESULT GetNames(std::vector<std::u16string>* names) = 0;
};

// One node. Node names: an element's tag name, "#text", "#comment", "#cdata-section", a
// processing instruction's target. A node must not outlive its document.
class XmlNode {
 public:
  XmlNode() = default;
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;
  virtual ~XmlNode() = default;
  virtual HRESULT GetNodeName(std::u16string* name) = 0;
  // S_OK with null when there is no such node.
  virtual HRESULT GetFirstChild(std::unique_ptr<XmlNode>* child) = 0;
  virtual HRESULT GetNextSibling(std::unique_ptr<XmlNode>* sibling) = 0;
  // S_OK with the attribute map of an element; S_OK with null for nodes that have none.
  virtual HRESULT GetAttributes(std::unique_ptr<XmlAttributes>* attributes) = 0;
  // The line of the document the node starts on, counted from 1; 0 when it is not known.
  virtual int GetLineNumber() = 0;
};

class XmlDocument {
 public:
  XmlDocument() = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;
  virtual ~XmlDocument() = default;
  // Success once the whole document at the full path `path` is parsed and well-formed; else
  // why not, in the user's words: the system's reason the file could not be read, the parser's
  // message with its line and column, or the limit the document passed.
  virtual Status Load(const std::u16string& path) = 0;
  // The document element when it is named exactly `name`, else null.
  virtual std::unique_ptr<XmlNode> SelectRoot(std::u16string_view name) = 0;
  // The name of the document element; empty when no document is loaded.
  virtual std::u16string GetRootName() = 0;
};

class XmlParser {
 public:
  XmlParser() = default;
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;
  virtual ~XmlParser() = default;
  // A new empty document, or null when none can be made.
  virtual std::unique_ptr<XmlDocument> CreateDocument() = 0;
};

// The libxml2 parser: strict well-formedness, no network, no DTD or external entity loading.
// Documents are read through `files`, which must outlive the parser and its documents.
std::unique_ptr<XmlParser> CreateXmlParser(FileSystem& files);

}  // namespace wendalore
