#include "billing/ConProximaConsulta.h"
