// The settings store of shell/ calls back into the application library
// (c_Options::m_UpdateGameVMValue lives in app/), which the linker has passed
// by the time the dish's camera pulls the settings in. Naming the call here
// makes the linker take it on its first pass over the application library.
#include "shell/options.h"

namespace vt_test {
void (*const kTilesSettingsAnchor)(const std::string&) = &c_Options::m_UpdateGameVMValue;
}
