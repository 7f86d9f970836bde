#include "creature/limbsvg.h"
