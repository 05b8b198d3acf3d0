// A Debian shared library opened by its soname when a run first needs it, rather than by the
// loader at start: a run that reads no calendar or decodes no JPEG or GIF never maps those
// libraries, their dependencies or their relocations.
#pragma once

#include <cstring>
#include <string>

#include "platform/status.h"

namespace wendalore {

class SharedLibrary {
 public:
  // Binds every symbol of the library at once, so that a missing one fails here and not
  // halfway through a call. The library stays mapped for the rest of the process (the data it
  // hands out, such as libical's built-in zones, may outlive this handle).
  static ErrorOr<SharedLibrary> Open(const char* soname);

  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  // Sets `function` to the library's `symbol` (searched in its dependencies too); false when it
  // has none.
  template <typename Function>
  bool Bind(Function& function, const char* symbol) const {
    static_assert(sizeof(Function) == sizeof(void*));
    const void* address = Find(symbol);
    if (address == nullptr) return false;
    std::memcpy(&function, &address, sizeof function);
    return true;
  }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  const void* Find(const char* symbol) const;

  void* handle_ = nullptr;
};

// "the library libx.so.1 could not be loaded: <the loader's reason>"
std::string LibraryLoadFailure(const char* soname, const std::string& why);

}  // namespace wendalore
