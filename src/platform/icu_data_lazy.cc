// ICU's code is linked into the program, its 31 MB of data is not: the system's ICU data library
// of the same version is mapped when a run first needs it, which most runs never do. ICU looks
// for its data under one symbol; here that is an empty table, so ICU uses the data handed to it
// with udata_setCommonData. The calls of libxml2 and libical that read data are hooked at link
// time (--wrap, cmake/WendaloreLibraries.cmake) to map the data first.
#include <dlfcn.h>
#include <unicode/ucal.h>
#include <unicode/ucnv.h>
#include <unicode/udata.h>
#include <unicode/uenum.h>
#include <unicode/uversion.h>

#include <cstdint>

#include "platform/icu_data.h"

namespace {

// ICU's common data layout: a header (its size, two magic bytes, the data's description,
// padded to 32 bytes) followed by the number of entries, here none.
struct EmptyCommonData {
  std::uint16_t headerSize;
  std::uint8_t magic1;
  std::uint8_t magic2;
  UDataInfo info;
  std::uint8_t padding[8];
  std::uint32_t count;
  std::uint32_t reserved;
};
static_assert(sizeof(UDataInfo) == 20 && offsetof(EmptyCommonData, count) == 32);

}  // namespace

extern "C" {

extern const EmptyCommonData U_ICUDATA_ENTRY_POINT;
alignas(16) const EmptyCommonData U_ICUDATA_ENTRY_POINT = {
    32,
    0xda,
    0x27,
    {sizeof(UDataInfo),
     0,
     U_IS_BIG_ENDIAN,
     U_CHARSET_FAMILY,
     U_SIZEOF_UCHAR,
     0,
     {'C', 'm', 'n', 'D'},
     {1, 0, 0, 0},
     {0, 0, 0, 0}},
    {},
    0,
    0,
};

UConverter* U_ICU_ENTRY_POINT_RENAME(__real_ucnv_open)(const char* name, UErrorCode* status);
UCalendar* U_ICU_ENTRY_POINT_RENAME(__real_ucal_open)(const UChar* zoneId, int32_t length,
                                                      const char* locale, UCalendarType type,
                                                      UErrorCode* status);
UEnumeration* U_ICU_ENTRY_POINT_RENAME(__real_ucal_getKeywordValuesForLocale)(const char* key,
                                                                              const char* locale,
                                                                              UBool commonlyUsed,
                                                                              UErrorCode* status);

// libxml2 opens an ICU converter for an encoding iconv does not know.
UConverter* U_ICU_ENTRY_POINT_RENAME(__wrap_ucnv_open)(const char* name, UErrorCode* status) {
  wendalore::EnsureIcuData();
  return U_ICU_ENTRY_POINT_RENAME(__real_ucnv_open)(name, status);
}

// libical opens ICU calendars for recurrences in another calendar system (RSCALE).
UCalendar* U_ICU_ENTRY_POINT_RENAME(__wrap_ucal_open)(const UChar* zoneId, int32_t length,
                                                      const char* locale, UCalendarType type,
                                                      UErrorCode* status) {
  wendalore::EnsureIcuData();
  return U_ICU_ENTRY_POINT_RENAME(__real_ucal_open)(zoneId, length, locale, type, status);
}

UEnumeration* U_ICU_ENTRY_POINT_RENAME(__wrap_ucal_getKeywordValuesForLocale)(const char* key,
                                                                              const char* locale,
                                                                              UBool commonlyUsed,
                                                                              UErrorCode* status) {
  wendalore::EnsureIcuData();
  return U_ICU_ENTRY_POINT_RENAME(__real_ucal_getKeywordValuesForLocale)(key, locale, commonlyUsed,
                                                                         status);
}

}  // extern "C"

namespace wendalore {

void EnsureIcuData() {
  // ICU keeps its data for the whole process, so the library stays mapped until the end.
  static const bool provided = [] {
    void* library = ::dlopen("libicudata.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    const void* data = ::dlsym(library, "icudt" U_ICU_VERSION_SHORT "_dat");
    if (!data) return false;
    UErrorCode status = U_ZERO_ERROR;
    udata_setCommonData(data, &status);
    return U_SUCCESS(status) != 0;
  }();
  (void)provided;
}

}  // namespace wendalore
