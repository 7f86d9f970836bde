// SVG path data: any "d" text gives one outline of whole x,y pairs, at most
// one point per straight segment and a fixed number per curve, so a short
// text never grows into a huge outline.
#include "scene2d/svgpath.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = vt_fuzz::Text(data, size);
    auto path = bb_New<c_SVGPath>();
    path->p_ParsePath(text);
    FUZZ_CHECK(path->m_outlines.size() == 1, text);
    const std::vector<float>& outline = path->m_outlines[0];
    FUZZ_CHECK(outline.size() % 2 == 0, text);
    // Every number takes at least one character; a curve of one group adds
    // its samples and its end point.
    const size_t most = (size + 1) * size_t(path->m_curveSteps + 1) * 2;
    FUZZ_CHECK(outline.size() <= most, text);
    return 0;
}
