// The compiled-in string table.
#pragma once

#include <string_view>

namespace wendalore {

constexpr int kSettingsPathStringId = 101;    // the settings file
constexpr int kDefaultPictureStringId = 102;  // a picture that nothing reads

// Copies string `id` into `buffer` of `capacity` characters, terminator included; returns the
// number of characters copied, 0 when the string is missing or does not fit. The strings name
// files in the folder of `programFile`: everything up to its last '/' (the program file's full
// path, or a folder ending in '/').
int LoadResourceString(std::u16string_view programFile, int id, char16_t* buffer, int capacity);

}  // namespace wendalore
