// The creature, in the least form the brain needs of it so far: its body
// parts (branches, in order), its muscles and its brain. The body, physics,
// growth and the creature file come with the creature itself.
#pragma once

#include <vector>

#include "engine/core/object.h"

class c_Brain;
class c_Branch;
class c_Muscle;

class c_Creature : public c_Object {
public:
    std::vector<Ref<c_Branch>> m_branches;
    std::vector<Ref<c_Muscle>> m_muscles;
    Ref<c_Brain> m_brain;

    static Ref<c_Creature> m_new() { return bb_New<c_Creature>(); }
};
