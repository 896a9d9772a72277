#include "billing/ProximaConsulta.h"
