// A hand-built DOM, so that a lookup or a step of a walk can fail on demand.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml.h"

namespace wendalore::testing {

class FakeAttributes final : public XmlAttributes {
 public:
  explicit FakeAttributes(std::map<std::u16string, std::u16string> values, bool fail = false)
      : values_(std::move(values)), fail_(fail) {}
  // A missing name is a success with an empty value, which keeps it distinct from an attribute
  // that is present but blank and from the forced E_FAIL.
  HRESULT GetNamedItem(std::u16string_view name, std::optional<std::u16string>* value) override {
    if (fail_) return E_FAIL;
    const auto it = values_.find(std::u16string(name));
    if (it == values_.end()) {
      value->reset();
    } else {
      *value = it->second;
    }
    return S_OK;
  }
  HRESULT GetNames(std::vector<std::u16string>* names) override {
    if (fail_) return E_FAIL;
    names->clear();
    // Names come out in the map's sorted key order, not in the order a test wrote them.
    for (const auto& [name, value] : values_) names->push_back(name);
    return S_OK;
  }

 private:
  std::map<std::u16string, std::u16string> values_;
  bool fail_;
};

// One element and, by value, the whole tree below it. failName makes GetNodeName fail, while
// noAttributes makes GetAttributes succeed with a null result.
struct FakeNodeData {
  std::u16string name;
  std::map<std::u16string, std::u16string> attributes;
  std::vector<FakeNodeData> children;
  bool failName = false;
  bool noAttributes = false;
};

// A cursor made of a sibling list and a position in it. It refers to the test's FakeNodeData
// rather than copying it, so the tree must outlive the nodes and its child lists must not change
// during a walk.
class FakeNode final : public XmlNode {
 public:
  FakeNode(const std::vector<FakeNodeData>& siblings, std::size_t index)
      : siblings_(siblings), index_(index) {}
  HRESULT GetNodeName(std::u16string* name) override {
    if (data().failName) return E_FAIL;
    *name = data().name;
    return S_OK;
  }
  HRESULT GetFirstChild(std::unique_ptr<XmlNode>* child) override {
    child->reset();
    if (!data().children.empty()) *child = std::make_unique<FakeNode>(data().children, 0);
    return S_OK;
  }
  HRESULT GetNextSibling(std::unique_ptr<XmlNode>* sibling) override {
    sibling->reset();
    // After the last sibling the result stays null with S_OK, which is how a walk ends.
    if (index_ + 1 < siblings_.size()) *sibling = std::make_unique<FakeNode>(siblings_, index_ + 1);
    return S_OK;
  }
  HRESULT GetAttributes(std::unique_ptr<XmlAttributes>* attributes) override {
    attributes->reset();
    // The attribute map is copied, so the result does not depend on the tree's lifetime.
    if (!data().noAttributes) *attributes = std::make_unique<FakeAttributes>(data().attributes);
    return S_OK;
  }
  int GetLineNumber() override { return 0; }

 private:
  const FakeNodeData& data() const { return siblings_[index_]; }
  const std::vector<FakeNodeData>& siblings_;
  std::size_t index_;
};

}  // namespace wendalore::testing
