#include "billing/ComisionesCobro.h"
