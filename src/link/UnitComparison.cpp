#include "UnitComparison.h"
