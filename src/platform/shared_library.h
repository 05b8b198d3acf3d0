// A Debian shared library opened by its soname when a run first needs it, rather than by the
// loader at start: a run that reads no calendar or decodes no JPEG or GIF never maps those
// libraries, their dependencies or their relocations.
#pragma once

#include <cstring>
#include <optional>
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

// A library opened with its calls bound (a struct of function pointers), or why it is not.
template <typename Calls>
struct LoadedLibrary {
  std::optional<SharedLibrary> library;
  Calls calls{};
  Status status;
};

// Opens `soname` and binds its calls with `bindAll(library, calls)`, which names a call the
// library lacks, or gives null.
template <typename Calls, typename BindAll>
LoadedLibrary<Calls> LoadLibrary(const char* soname, BindAll bindAll) {
  LoadedLibrary<Calls> loaded;
  ErrorOr<SharedLibrary> opened = SharedLibrary::Open(soname);
  if (!opened.ok()) {
    loaded.status = opened.status();
    return loaded;
  }
  loaded.library.emplace(opened.release_value());
  if (const char* missing = bindAll(*loaded.library, loaded.calls)) {
    loaded.status = Status::Error(LibraryLoadFailure(soname, std::string("it has no ") + missing));
  }
  return loaded;
}

}  // namespace wendalore

// For a list of calls X(result, name, parameters, arguments): a field of the calls' struct, and
// the binding of it to its symbol in a `bindAll` (ICU's names are bound as its headers expand
// them, with the version: ucal_openTimeZones_72).
#define WENDALORE_SYMBOL_TEXT(name) #name
#define WENDALORE_SYMBOL(name) WENDALORE_SYMBOL_TEXT(name)
#define WENDALORE_CALL_FIELD(result, name, parameters, arguments) \
  result(*name) parameters = nullptr;
#define WENDALORE_BIND_CALL(result, name, parameters, arguments) \
  if (!library.Bind(calls.name, WENDALORE_SYMBOL(name))) return WENDALORE_SYMBOL(name);

namespace wendalore {}  // namespace wendalore
