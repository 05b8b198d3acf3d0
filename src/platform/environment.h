// The process's environment variables.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace wendalore {

class Environment {
 public:
  Environment() = default;
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  virtual ~Environment() = default;
  // The value of the variable `name`, or nullopt when it is not set.
  virtual std::optional<std::string> Get(const std::string& name) = 0;
};

// The environment the process was started with.
std::unique_ptr<Environment> CreateProcessEnvironment();

}  // namespace wendalore
