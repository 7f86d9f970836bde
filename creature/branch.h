// One body part of a creature, in the least form the brain needs of it so
// far: the organ it carries. Bodies, shapes and joints come with the
// creature's body.
#pragma once

#include "engine/core/object.h"

class c_Organ;

class c_Branch : public c_Object {
public:
    Ref<c_Organ> m_organ;  // organ carried by the branch, or none

    static Ref<c_Branch> m_new() { return bb_New<c_Branch>(); }
};
