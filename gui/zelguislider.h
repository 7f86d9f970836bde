// The slider widget's shared drawings (empty track, filled track, end knob),
// set by a start-up loading stage. The widget itself comes with the toolkit.
#pragma once

#include "core/object.h"

class c_SVG;

class c_ZelGuiSlider {
public:
    static inline Ref<c_SVG> m_svgConnectorEmpty;
    static inline Ref<c_SVG> m_svgConnectorFilled;
    static inline Ref<c_SVG> m_svgEnd;
};
