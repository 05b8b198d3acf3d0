/*
 * Wraps a dlopen handle in an object with a single owner. Open either yields a loaded library or a
 * Status with the loader's reason, and Find looks symbols up in it. Moving leaves null behind, so
 * a moved-from object finds nothing and closes nothing.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace wendalore {

ErrorOr<SharedLibrary> SharedLibrary::Open(const char* soname) {
  // Never unloaded: the process may hold its zones, strings and callbacks until it ends.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* why = ::dlerror();
    return Status::Error(LibraryLoadFailure(soname, why != nullptr ? why : "not found"));
  }
  return SharedLibrary(handle);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  // Without this check a self-move would close the handle and then lose it.
  if (this != &other) {
    if (handle_ != nullptr) ::dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

const void* SharedLibrary::Find(const char* symbol) const {
  return handle_ != nullptr ? ::dlsym(handle_, symbol) : nullptr;
}

std::string LibraryLoadFailure(const char* soname, const std::string& why) {
  return std::string("the library ") + soname + " could not be loaded: " + why;
}

}  // namespace wendalore
