// Limb drawings for the limb tests: fixture files and drawings written on
// the spot from named rectangles, built into limbs of a real dish.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/limb.h"
#include "creature/limbsvg.h"
#include "scene2d/polygon.h"
#include "scene2d/svg.h"
#include "scene2d/zellight.h"
#include "tests/support/log_capture.h"

namespace vt_test {

struct t_Rect {
    float x0, y0, x1, y1;
};

struct t_Layer {
    std::string name;
    t_Rect rect;
};

// A small marker square around a point.
inline t_Rect Dot(float x, float y) { return {x - 1.0f, y - 1.0f, x + 1.0f, y + 1.0f}; }

inline std::string DrawingText(const std::vector<t_Layer>& layers) {
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"200\" height=\"200\">\n";
    for (const t_Layer& l : layers) {
        const t_Rect& r = l.rect;
        s << "<g inkscape:groupmode=\"layer\" inkscape:label=\"" << l.name << "\"><path d=\"M " << r.x0 << "," << r.y0
          << " L " << r.x1 << "," << r.y0 << " L " << r.x1 << "," << r.y1 << " L " << r.x0 << "," << r.y1
          << " Z\" fill=\"#c9bfa8\"/></g>\n";
    }
    s << "</svg>\n";
    return s.str();
}

inline Ref<c_SVG> Drawing(const std::vector<t_Layer>& layers) {
    Ref<c_SVG> svg = c_SVG::m_new();
    svg->p_LoadSVG(DrawingText(layers), 0.0f, 0.0f);
    return svg;
}

inline Ref<c_SVG> FixtureDrawing(const std::string& name) {
    std::ifstream in(std::string(VT_SOURCE_DIR) + "/tests/creature/limbbody/fixtures/" + name);
    std::stringstream text;
    text << in.rdbuf();
    Ref<c_SVG> svg = c_SVG::m_new();
    svg->p_LoadSVG(text.str(), 0.0f, 0.0f);
    return svg;
}

// Light scripts for the limb tests: "glow" and "dim" exist, every other
// name is missing (and logged as the real host would).
class FakeLightScripts : public c_ZelLightScripts {
public:
    bool p_RunFile(const Ref<c_ZelLight>& light, const std::string& name) override {
        if (name != "glow" && name != "dim") {
            std::printf("| ERROR: light script '%s' not found\n", name.c_str());
            return false;
        }
        light->p_Set("r", 1.0f);
        light->p_Set("alpha", name == "glow" ? 1.0f : 0.3f);
        light->p_Set("pulsetimer", 1000.0f);
        return true;
    }
    bool p_RunHash(const Ref<c_ZelLight>&, int32_t) override { return false; }
    bool p_IsCached(int32_t) override { return false; }
    std::string p_Source(int32_t) override { return ""; }
};

// A dish with a limb embodied in it; the limb's parts are destroyed at the
// end unless the limb was latched.
struct LimbBench {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Limb> limb = c_Limb::m_new();
    int32_t result = -2;

    FakeLightScripts lights;
    c_ZelLightScripts* previousLights = c_ZelLight::m_scripts;

    LimbBench() {
        limb->m_dish = dish.get();
        c_ZelLight::m_scripts = &lights;
    }
    ~LimbBench() {
        limb->p_Destroy();
        c_ZelLight::m_scripts = previousLights;
    }
    b2World* World() const { return dish->m_physics->m_world.get(); }
    c_PhysicsEngine* Engine() const { return dish->m_physics.get(); }
    int32_t Build(const Ref<c_SVG>& svg, float scale = 1.0f) {
        result = c_LimbEmbodyment::m_AddBranchesFromSVG(limb.get(), svg.get(), scale);
        return result;
    }
    // The limb part whose body sits at the given drawing point (its layer's
    // centre, at the scale).
    c_Branch* PartAt(float x, float y) const {
        for (c_Branch* b : limb->m_parts)
            if (b->m_body && (b->m_body->GetPosition() - b2Vec2(x, y)).Length() < 0.01f) return b;
        return nullptr;
    }
};

// A creature of the dish with a core of the core drawing at (0, 0), about
// 44 by 50 px.
inline Ref<c_Creature> CoreCreature(c_DishEngine* dish) {
    Ref<c_Creature> c = c_Creature::m_new(dish);
    c->p_AddCore();
    dish->p_AddCreature(c);
    return c;
}

inline int32_t BodyCount(b2World* world) {
    int32_t n = 0;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) ++n;
    return n;
}

inline int32_t JointCount(b2World* world) {
    int32_t n = 0;
    for (b2Joint* j = world->GetJointList(); j; j = j->GetNext()) ++n;
    return n;
}

// The joint of the list between the two bodies (either way round), or null.
inline b2Joint* JointBetween(const std::vector<b2Joint*>& joints, const b2Body* a, const b2Body* b) {
    for (b2Joint* j : joints)
        if (j && ((j->GetBodyA() == a && j->GetBodyB() == b) || (j->GetBodyA() == b && j->GetBodyB() == a))) return j;
    return nullptr;
}

}  // namespace vt_test
