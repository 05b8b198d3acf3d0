/*
 * Looks up environment variables with getenv and returns each value as its own string; a variable
 * set to nothing gives an empty string, an unset one nullopt.
 */
#include <cstdlib>

#include "platform/environment.h"

namespace wendalore {
namespace {

class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> Get(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
};

}  // namespace

std::unique_ptr<Environment> CreateProcessEnvironment() {
  return std::make_unique<ProcessEnvironment>();
}

}  // namespace wendalore
