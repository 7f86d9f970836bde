// SVG documents: any text leaves a document whose layers each hold at least
// one object, with one drawing batch per object, and whose outlines are
// whole x,y pairs of finite numbers.
#include <cmath>

#include "fuzz_support.h"
#include "scene2d/svg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = vt_fuzz::Text(data, size);
    Ref<c_SVG> svg = c_SVG::m_new();
    svg->p_LoadSVG(text, 0.5f, 0.5f);

    FUZZ_CHECK(svg->m_layers.size() == svg->m_drawings.size(), text);
    for (const auto& [name, objects] : svg->m_layers) {
        FUZZ_CHECK(!objects.empty(), "empty layer " + name);
        auto drawing = svg->m_drawings.find(name);
        FUZZ_CHECK(drawing != svg->m_drawings.end(), "no drawing for layer " + name);
        FUZZ_CHECK(drawing->second.size() == objects.size(), "layer " + name);
        for (const auto& object : objects) {
            FUZZ_CHECK(object->m_outlines.size() == 1, "layer " + name);
            for (const auto& outline : object->m_outlines) {
                FUZZ_CHECK(outline.size() % 2 == 0, "layer " + name);
                for (float v : outline) FUZZ_CHECK(std::isfinite(v), "layer " + name);
            }
        }
    }
    return 0;
}
