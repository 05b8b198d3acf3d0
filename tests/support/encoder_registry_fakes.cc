/*
 * Pairs every encoder of the target with each near-miss MIME type, keeping the real codec ids so
 * that creation can still be passed on to the target.
 */
#include "support/encoder_registry_fakes.h"

namespace wendalore {

std::unique_ptr<ListedEncoderRegistry> CreateRegistryWithoutPng(ImageEncoderRegistry& target) {
  static const char16_t* const kNearMisses[] = {
      u"image/PNG", u"image/png ", u" image/png", u"image/pn", u"image/png;", u"image/x-png", u""};
  std::vector<ImageCodecInfo> listed;
  for (const ImageCodecInfo& codec : target.GetInstalledEncoders()) {
    // Two installed encoders would give fourteen entries.
    for (const char16_t* mimeType : kNearMisses) listed.push_back({mimeType, codec.codecId});
  }
  return std::make_unique<ListedEncoderRegistry>(std::move(listed), target);
}

}  // namespace wendalore
