#include "editors/innervationline.h"

Ref<c_InnervationLine> c_InnervationLine::m_Create() { return bb_New<c_InnervationLine>(); }
