/*
 * Gives the label tool its name; nothing else is set up.
 */
#include "editors/braintoollabel.h"

void c_BrainToolLabel::p_Init() { m_toolName = "label"; }
