// The JSON layer: any text either reads as a value or is refused; a value
// read prints as text that reads again to a value printing the same text.
#include "core/json.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = vt_fuzz::Text(data, size);
    Ref<c_JsonValue> value = bb_json_Parse(text);
    Ref<c_JsonObject> object = bb_json_ParseObject(text);
    Ref<c_JsonArray> array = bb_json_ParseArray(text);
    FUZZ_CHECK(bool(object) == (value && value->p_IsObject()), text);
    FUZZ_CHECK(bool(array) == (value && value->p_IsArray()), text);
    if (!value) return 0;

    const std::string first = bb_json_Print(value);
    Ref<c_JsonValue> again = bb_json_Parse(first);
    FUZZ_CHECK(again, "printed text does not read again: " + first);
    FUZZ_CHECK(again->p_Kind() == value->p_Kind(), first);
    const std::string second = bb_json_Print(again);
    FUZZ_CHECK(first == second, first + "\n--- printed again as ---\n" + second);
    return 0;
}
