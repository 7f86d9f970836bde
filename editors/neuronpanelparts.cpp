#include "editors/neuronpanelparts.h"

// The options section, the property panels and the stimulation bands are
// handed in here once they exist; until then the panel shows none of them.
Ref<c_NeuronPanelParts> bb_neuronpanelparts_Make() { return bb_New<c_NeuronPanelParts>(); }
