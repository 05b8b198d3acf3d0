/*
 * Loads an XML document with libxml2 and shows its tree through the XmlDocument, XmlNode and
 * XmlAttributes interfaces. Load reads the bytes through FileSystem, bounds the attributes per
 * element, parses from memory, refuses outside resources and oversized entity expansion, and only
 * then keeps the tree. Nodes and attribute lists are thin wrappers that point into that tree
 * without owning it. The library's handlers are set up before a parser hands out its first
 * document.
 */
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/files.h"
#include "platform/text.h"
#include "platform/xml.h"
#include "platform/xml_prescan.h"

namespace wendalore {
namespace {

// libxml2 keeps its strings in UTF-8. A null pointer gives an empty string.
std::u16string FromXmlChars(const xmlChar* text) {
  return text ? Utf8ToUtf16(reinterpret_cast<const char*>(text)) : std::u16string();
}

// xmlFree is a replaceable function pointer in libxml2, so it is called through a functor that
// looks it up at the time of freeing.
struct XmlFreeDeleter {
  void operator()(xmlChar* p) const { xmlFree(p); }
};
struct DocDeleter {
  void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};
// Frees the context alone; the tree a parse returns has its own owner, DocDeleter.
struct ParserCtxtDeleter {
  void operator()(xmlParserCtxt* p) const { xmlFreeParserCtxt(p); }
};

// Without handlers of its own the program would have libxml2's messages printed to standard error.
void SilentError(void*, const char*, ...) {}
void SilentStructuredError(void*, xmlErrorPtr) {}

// The layout document may name no outside resource: every external entity or DTD is refused.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
  return nullptr;
}

void InitialiseLibXml() {
  // The static's initialiser runs once, even when several threads create documents at the same
  // time.
  static const bool done = [] {
    xmlInitParser();
    xmlSetGenericErrorFunc(nullptr, SilentError);
    xmlSetStructuredErrorFunc(nullptr, SilentStructuredError);
    xmlSetExternalEntityLoader(RefuseExternalEntity);
    return true;
  }();
  (void)done;
}

// Attribute values keep their entity references and are expanded at every lookup, where
// libxml2's guard against entity expansion does not reach: a short document of many references
// to one large entity would expand to gigabytes. Documents whose attribute values expand to more
// than this many bytes, or to more than this many times their own size, are refused.
constexpr std::uint64_t kMaxAttributeTextBytes = 1u << 20;
constexpr std::uint64_t kMaxAttributeTextPerDocumentByte = 4;

// Bytes the attribute values of a document expand to, each entity measured once.
class AttributeTextMeter {
 public:
  // `doc` is borrowed and must outlive the meter.
  explicit AttributeTextMeter(xmlDoc* doc) : doc_(doc) {}

  std::uint64_t Document() {
    std::uint64_t total = 0;
    // Every element of the tree, walked without recursion.
    xmlNode* const root = xmlDocGetRootElement(doc_);
    xmlNode* node = root;
    while (node) {
      if (node->type == XML_ELEMENT_NODE) {
        for (xmlAttr* attr = node->properties; attr; attr = attr->next) {
          total = Add(total, List(attr->children));
        }
        // Goes down through elements only. An entity reference's children lead to the entity's
        // declaration, whose parents are not part of this walk, so climbing back from there would
        // miss the root.
        if (node->children) {
          node = node->children;
          continue;
        }
      }
      while (node != root && !node->next) node = node->parent;
      // The climb stops at the nearest node that has a next sibling, or at the root, which ends
      // the walk.
      node = node == root ? nullptr : node->next;
    }
    return total;
  }

 private:
  static constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

  // Holds at the top instead of wrapping: a sum that wrapped to a small number would pass the
  // limit in Load.
  static std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
    return b > kUnbounded - a ? kUnbounded : a + b;
  }
  static std::uint64_t Length(const xmlChar* text) {
    return text ? static_cast<std::uint64_t>(xmlStrlen(text)) : 0;
  }

  // The text a node list gives as an attribute value, entity references expanded.
  std::uint64_t List(const xmlNode* node) {
    std::uint64_t total = 0;
    // Once unbounded the total cannot change, so the rest of the list is skipped.
    for (; node && total != kUnbounded; node = node->next) {
      if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        total = Add(total, Length(node->content));
      } else if (node->type == XML_ENTITY_REF_NODE) {
        total = Add(total, Entity(xmlGetDocEntity(doc_, node->name), node));
      }
    }
    return total;
  }

  // Called for each reference. An entity without a declaration counts as the reference node's own
  // text.
  std::uint64_t Entity(xmlEntity* entity, const xmlNode* reference) {
    if (!entity) return Length(reference->content);
    // Remembered sizes keep the work in line with the document's size, not the expansion's: for an
    // entity holding ten references to one of 1,000 bytes, the inner list is measured once and
    // added ten times, giving 10,000.
    const auto found = sizes_.find(entity);
    if (found != sizes_.end()) return found->second;
    // A loop of references counts as unbounded.
    sizes_[entity] = kUnbounded;
    const std::uint64_t size = List(entity->children);
    sizes_[entity] = size;
    return size;
  }

  xmlDoc* doc_;
  std::unordered_map<const xmlEntity*, std::uint64_t> sizes_;
};

// A document type with an external subset, or an entity declared to come from outside.
bool NamesAnOutsideResource(const xmlDoc* doc) {
  // Entities are declared in the internal subset, so a document without one has nothing to check.
  const xmlDtd* dtd = doc->intSubset;
  if (!dtd) return false;
  // Naming an external subset is enough for refusal, whether or not it was loaded.
  if (dtd->ExternalID || dtd->SystemID || doc->extSubset) return true;
  for (const xmlNode* node = dtd->children; node; node = node->next) {
    if (node->type != XML_ENTITY_DECL) continue;
    // libxml2 gives declarations the same leading fields as xmlNode, so the type test above makes
    // this cast valid.
    const auto* entity = reinterpret_cast<const xmlEntity*>(node);
    // The internal kinds are listed and everything else is refused, which covers external parsed,
    // unparsed and parameter entities.
    if (entity->etype != XML_INTERNAL_GENERAL_ENTITY &&
        entity->etype != XML_INTERNAL_PARAMETER_ENTITY &&
        entity->etype != XML_INTERNAL_PREDEFINED_ENTITY) {
      return true;
    }
  }
  return false;
}

// Uses the prefix as the document writes it, not the namespace address, so the same element under
// another prefix has another name here.
std::u16string QualifiedName(const xmlNode* node) {
  std::u16string name;
  if (node->ns && node->ns->prefix) {
    name = FromXmlChars(node->ns->prefix);
    name += u':';
  }
  name += FromXmlChars(node->name);
  return name;
}

// An error as libxml2 words it, with where it found it.
std::string DescribeError(const xmlError& error) {
  std::string message = error.message ? error.message : "";
  // libxml2 ends its messages with a line break, which would split the caller's line.
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  std::string why = "not well-formed";
  if (error.line > 0) {
    why += ": line " + std::to_string(error.line);
    if (error.int2 > 0) why += ", column " + std::to_string(error.int2);
  }
  return message.empty() ? why : why + ": " + message;
}

// Keeps the parser's first error, which names the mistake; later ones follow from it. The
// parser hands its context, whose _private holds where the text goes.
void KeepFirstError(void* data, xmlErrorPtr error) {
  const auto* ctxt = static_cast<const xmlParserCtxt*>(data);
  auto* first = ctxt ? static_cast<std::string*>(ctxt->_private) : nullptr;
  // An empty string means no error yet. DescribeError never returns an empty one, so the first
  // error closes the slot; warnings lie below XML_ERR_ERROR and do not take it.
  if (first && first->empty() && error && error->level >= XML_ERR_ERROR) {
    *first = DescribeError(*error);
  }
}

// An attribute's name with its prefix, as lookups take it.
std::u16string AttributeName(const xmlAttr* attr) {
  std::u16string name;
  if (attr->ns && attr->ns->prefix) {
    name = FromXmlChars(attr->ns->prefix);
    name += u':';
  }
  name += FromXmlChars(attr->name);
  return name;
}

// Borrows the element, so it is valid only while the document keeps its tree.
class LibXmlAttributes final : public XmlAttributes {
 public:
  explicit LibXmlAttributes(xmlNode* element) : element_(element) {}
  // A missing attribute is no failure: the result is S_OK with an empty optional, while an
  // attribute present with an empty value gives an empty string.
  HRESULT GetNamedItem(std::u16string_view name, std::optional<std::u16string>* value) override {
    value->reset();
    for (xmlAttr* attr = element_->properties; attr; attr = attr->next) {
      if (AttributeName(attr) != name) continue;
      // The 1 asks for entity references to be expanded, which is the expansion AttributeTextMeter
      // measured in Load. The returned copy belongs to the caller.
      std::unique_ptr<xmlChar, XmlFreeDeleter> text(
          xmlNodeListGetString(element_->doc, attr->children, 1));
      *value = text ? FromXmlChars(text.get()) : std::u16string();
      return S_OK;
    }
    return S_OK;
  }
  HRESULT GetNames(std::vector<std::u16string>* names) override {
    names->clear();
    for (xmlAttr* attr = element_->properties; attr; attr = attr->next) {
      names->push_back(AttributeName(attr));
    }
    return S_OK;
  }

 private:
  xmlNode* element_;
};

// Each step through the tree makes a new wrapper, so two wrappers may stand for one node. They
// must not be used after the document is destroyed or loads again.
class LibXmlNode final : public XmlNode {
 public:
  explicit LibXmlNode(xmlNode* node) : node_(node) {}

  HRESULT GetNodeName(std::u16string* name) override {
    switch (node_->type) {
      case XML_ELEMENT_NODE:
        *name = QualifiedName(node_);
        break;
      case XML_TEXT_NODE:
        *name = u"#text";
        break;
      case XML_CDATA_SECTION_NODE:
        *name = u"#cdata-section";
        break;
      case XML_COMMENT_NODE:
        *name = u"#comment";
        break;
      default:
        // Processing instructions (their target) and entity references (their name).
        *name = FromXmlChars(node_->name);
        break;
    }
    return S_OK;
  }

  // S_OK with a null child means there is none.
  HRESULT GetFirstChild(std::unique_ptr<XmlNode>* child) override {
    *child = Wrap(node_->children);
    return S_OK;
  }

  HRESULT GetNextSibling(std::unique_ptr<XmlNode>* sibling) override {
    *sibling = Wrap(node_->next);
    return S_OK;
  }

  HRESULT GetAttributes(std::unique_ptr<XmlAttributes>* attributes) override {
    attributes->reset();
    // `properties` has meaning for elements alone; other nodes give a null list with S_OK.
    if (node_->type == XML_ELEMENT_NODE) *attributes = std::make_unique<LibXmlAttributes>(node_);
    return S_OK;
  }

  int GetLineNumber() override {
    // libxml2 gives -1 when it cannot tell the line; that and anything beyond int become 0, for
    // unknown.
    const long line = xmlGetLineNo(node_);
    return line > 0 && line <= INT32_MAX ? static_cast<int>(line) : 0;
  }

 private:
  static std::unique_ptr<XmlNode> Wrap(xmlNode* node) {
    if (!node) return nullptr;
    return std::make_unique<LibXmlNode>(node);
  }
  xmlNode* node_;
};

class LibXmlDocument final : public XmlDocument {
 public:
  explicit LibXmlDocument(FileSystem& files) : files_(files) {}

  Status Load(const std::u16string& path) override {
    // Dropped first, so that after a failed load no earlier tree remains: GetRootName is then
    // empty and SelectRoot null.
    doc_.reset();
    std::unique_ptr<xmlParserCtxt, ParserCtxtDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt) return Refuse("the parser could not be set up");
    // XML_PARSE_NOENT is left out, so entity references stay in the tree as nodes.
    // AttributeTextMeter depends on that to measure an expansion without performing it.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The document is read here and parsed from memory, so that the entity loader can refuse
    // every outside resource.
    FileBytes file;
    const std::string utf8Path = Utf16ToUtf8(path);
    if (const Status read = files_.ReadWhole(utf8Path, kMaxLayoutBytes, &file); !read.ok()) {
      // Size gets its own wording with the limit in MiB; other read failures go back as FileSystem
      // worded them.
      if (read.tooLarge()) {
        return Refuse("refused: it is larger than " + std::to_string(kMaxLayoutBytes >> 20) +
                      " MiB");
      }
      return read;
    }
    const std::string_view bytes = file.view();
    // Counted on the raw bytes, so such a document is refused before libxml2 builds a tree from
    // it.
    if (MostAttributesOfAnElement(bytes) > kMaxAttributesPerElement) {
      return Refuse("refused: an element carries more than " +
                    std::to_string(kMaxAttributesPerElement) + " attributes");
    }
    std::string firstError;
    // Must be set before the parse, since KeepFirstError finds the string through the context.
    ctxt->_private = &firstError;
    ctxt->sax->serror = KeepFirstError;
    // The cast to int relies on kMaxLayoutBytes staying below 2^31.
    std::unique_ptr<xmlDoc, DocDeleter> doc(xmlCtxtReadMemory(
        ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options));
    // `firstError` is destroyed before the context, which must not keep a pointer to it.
    ctxt->_private = nullptr;
    if (!doc || !ctxt->wellFormed) {
      // Covers a failure that never reached KeepFirstError.
      if (firstError.empty()) firstError = DescribeError(ctxt->lastError);
      return Refuse(firstError);
    }
    if (NamesAnOutsideResource(doc.get())) {
      return Refuse("refused: it names an outside resource (a DTD or an external entity)");
    }
    // The larger limit applies: a 100 KiB document may expand to 1 MiB, a 1 MiB document to 4 MiB.
    // The two meet at 256 KiB.
    const std::uint64_t allowed =
        std::max(kMaxAttributeTextBytes, kMaxAttributeTextPerDocumentByte * bytes.size());
    if (AttributeTextMeter(doc.get()).Document() > allowed) {
      return Refuse("refused: its entities expand the attribute values to more than " +
                    std::to_string(allowed) + " bytes");
    }
    // The tree becomes visible only here, after the last check, so callers never see one that was
    // refused.
    doc_ = std::move(doc);
    return Status::Ok();
  }

  std::u16string GetRootName() override {
    if (!doc_) return {};
    const xmlNode* root = xmlDocGetRootElement(doc_.get());
    return root ? QualifiedName(root) : std::u16string();
  }

  // Null both when nothing is loaded and when the root has another name; the comparison includes
  // the prefix and is case-sensitive.
  std::unique_ptr<XmlNode> SelectRoot(std::u16string_view name) override {
    if (!doc_) return nullptr;
    xmlNode* root = xmlDocGetRootElement(doc_.get());
    if (!root || QualifiedName(root) != name) return nullptr;
    return std::make_unique<LibXmlNode>(root);
  }

 private:
  static Status Refuse(std::string why) { return Status::Error(std::move(why)); }

  FileSystem& files_;
  std::unique_ptr<xmlDoc, DocDeleter> doc_;
};

// Passes its FileSystem reference on to the documents, so the file system must outlive the parser
// and the documents made from it.
class LibXmlParser final : public XmlParser {
 public:
  explicit LibXmlParser(FileSystem& files) : files_(files) {}
  std::unique_ptr<XmlDocument> CreateDocument() override {
    // Must come before the first Load, so that the entity loader is already the refusing one when
    // a document is parsed.
    InitialiseLibXml();
    return std::make_unique<LibXmlDocument>(files_);
  }

 private:
  FileSystem& files_;
};

}  // namespace

std::unique_ptr<XmlParser> CreateXmlParser(FileSystem& files) {
  return std::make_unique<LibXmlParser>(files);
}

}  // namespace wendalore
