/*
 * Gives the ablate tool its name, and its tab an icon and a tooltip.
 */
#include "editors/braintoolablate.h"

#include "editors/circuitwindow.h"
#include "neuro/brain.h"

void c_BrainToolAblate::p_Init() {
    m_toolName = "ablate";
    m_tab = c_BrainTab::m_new("icon_ablate.png", 0);
    m_tab->p_AddTooltip("Ablate", "Click on neurons to EXPLODE THEM WITH A LASER.", "");
}
