#include "billing/Cobro.h"
