/*
 * Turns parts into near-weightless decoration as they join the organ, then checks on each update
 * for those no longer alive and gives them a full collision mask.
 */
#include "creature/organaesthetic.h"

#include "creature/branch.h"
#include "creature/physicsengine.h"

void c_OrganAesthetic::p_OnAddBranch(c_Branch* part) {
    if (!part || !part->m_body) return;
    for (b2Fixture* f = part->m_body->GetFixtureList(); f; f = f->GetNext()) {
        const b2Filter old = f->GetFilterData();
        b2Filter filter;
        filter.groupIndex = old.groupIndex;
        filter.categoryBits = old.categoryBits;
        filter.maskBits = 0;
        c_PhysicsEngine::p_CollisionMaskAdd(filter, "currents");
        f->SetFilterData(filter);
        f->SetDensity(m_DENSITY);
    }
    // Box2D does not apply a changed fixture density to the body's mass until the mass data is
    // reset.
    part->m_body->ResetMassData();
    part->m_drag = m_DRAG;
    part->m_acceptsLimbs = false;
}

void c_OrganAesthetic::p_Update() {
    for (c_Branch* part : m_organBranches) {
        if (!part || !part->m_body) continue;
        const bool dead = part->m_killed || part->m_decomposing;
        if (!dead && part->p_IsAlive()) continue;
        for (b2Fixture* f = part->m_body->GetFixtureList(); f; f = f->GetNext()) {
            b2Filter filter = f->GetFilterData();
            // Setting a filter makes Box2D recheck the fixture's contacts, so debris already
            // converted is left alone.
            if (filter.maskBits == 0xFFFF) continue;
            filter.maskBits = 0xFFFF;
            f->SetFilterData(filter);
        }
    }
}
