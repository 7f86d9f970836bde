// The room file: a room read from any text writes text that reads again
// and writes the same text.
#include "levels/roomfile.h"
#include "fuzz_support.h"
#include "levels/roomgenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<c_RoomGenerator> model = c_RoomGeneratorJson::m_CreateFromString(vt_fuzz::Text(data, size));
    if (!model) return 0;
    const std::string first = c_RoomGeneratorJson::m_ToString(*model);
    Ref<c_RoomGenerator> back = c_RoomGeneratorJson::m_CreateFromString(first);
    FUZZ_CHECK(back, "written room does not read again: " + first);
    const std::string second = c_RoomGeneratorJson::m_ToString(*back);
    FUZZ_CHECK(first == second, first + "\n--- written again as ---\n" + second);
    return 0;
}
