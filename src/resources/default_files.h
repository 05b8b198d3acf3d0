// The files `wendalore --init` puts in a new settings folder, compiled in so that the program
// needs nothing beside itself.
#pragma once

#include <string_view>

namespace wendalore {

// The default Wendalore.ini, byte for byte as shipped.
std::string_view DefaultSettingsFile();
// A first layout.xml that needs no pictures.
std::string_view StarterLayoutFile();

}  // namespace wendalore
