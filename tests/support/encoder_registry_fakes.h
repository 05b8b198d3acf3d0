// Encoder registries for tests: a listing of the test's choice over a real registry's encoders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pictures/encoders.h"

namespace wendalore {

// Lists `codecs` and has `target` create the encoders, recording the codec ids asked for.
class ListedEncoderRegistry final : public ImageEncoderRegistry {
 public:
  ListedEncoderRegistry(std::vector<ImageCodecInfo> codecs, ImageEncoderRegistry& target)
      : codecs_(std::move(codecs)), target_(target) {}

  std::vector<ImageCodecInfo> GetInstalledEncoders() override { return codecs_; }
  std::unique_ptr<ImageEncoder> CreateImageEncoderToFile(std::uint32_t codecId,
                                                         const std::u16string& path) override {
    requestedIds_.push_back(codecId);
    return target_.CreateImageEncoderToFile(codecId, path);
  }
  const std::vector<std::uint32_t>& RequestedIds() const { return requestedIds_; }

 private:
  std::vector<ImageCodecInfo> codecs_;
  ImageEncoderRegistry& target_;
  std::vector<std::uint32_t> requestedIds_;
};

// A registry without a PNG encoder: `target`'s encoders listed under MIME types that only
// nearly match "image/png" (case, spaces, prefixes), so a loose match would still write a file.
std::unique_ptr<ListedEncoderRegistry> CreateRegistryWithoutPng(ImageEncoderRegistry& target);

}  // namespace wendalore
