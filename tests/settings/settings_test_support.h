// Test helpers of the settings engine: a scratch folder and a file system that fails on demand.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace wendalore::settings_test {

// A folder of its own under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wendalore-settings-XXXXXX");
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool ok() const { return !folder_.empty(); }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::u16string WidePath(const std::string& name) const { return Utf8ToUtf16(Path(name)); }
  // Names of the entries of the folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path folder_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Forwards to the real file system, changing what a test asks for.
class FakeFileSystem : public ForwardingFileSystem {
 public:
  FakeFileSystem() : ForwardingFileSystem(RealFileSystem()) {}

  // Reads deliver at most this many bytes each (0: no limit).
  std::size_t readChunk = 0;
  // After this many bytes every read fails (-1: never).
  std::int64_t failReadsAfter = -1;
  // Files opened for writing are opened (and so emptied) for real, but every write fails.
  bool failWrites = false;
  bool failAtomicWrites = false;

  int writeOpens = 0;
  int atomicWrites = 0;

  std::unique_ptr<File> Open(const std::string& path, FileOpenMode mode) override {
    if (mode != FileOpenMode::kReadExisting) ++writeOpens;
    std::unique_ptr<File> file = ForwardingFileSystem::Open(path, mode);
    if (!file) return nullptr;
    return std::make_unique<FakeFile>(*this, std::move(file));
  }
  bool WriteAtomically(const std::string& path, std::string_view bytes) override {
    ++atomicWrites;
    if (failAtomicWrites) return false;
    return ForwardingFileSystem::WriteAtomically(path, bytes);
  }

 private:
  class FakeFile : public File {
   public:
    FakeFile(FakeFileSystem& owner, std::unique_ptr<File> file)
        : owner_(owner), file_(std::move(file)) {}
    std::int64_t Read(void* dst, std::size_t size) override {
      if (owner_.readChunk != 0) size = std::min(size, owner_.readChunk);
      if (owner_.failReadsAfter >= 0) {
        const std::int64_t left = owner_.failReadsAfter - delivered_;
        if (left <= 0) return -1;
        size = std::min(size, static_cast<std::size_t>(left));
      }
      const std::int64_t got = file_->Read(dst, size);
      if (got > 0) delivered_ += got;
      return got;
    }
    bool Write(const void* src, std::size_t size) override {
      return !owner_.failWrites && file_->Write(src, size);
    }

   private:
    FakeFileSystem& owner_;
    std::unique_ptr<File> file_;
    std::int64_t delivered_ = 0;
  };
};

// Shows control bytes so that a failing case prints readably.
inline std::string Visible(const std::string& bytes) {
  std::ostringstream out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out << "\\r";
    } else if (c == '\n') {
      out << "\\n";
    } else if (c < 0x20 || c >= 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out << "\\x" << kHex[c >> 4] << kHex[c & 15];
    } else {
      out << c;
    }
  }
  return out.str();
}

}  // namespace wendalore::settings_test
