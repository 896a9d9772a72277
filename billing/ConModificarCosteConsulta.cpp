#include "billing/ConModificarCosteConsulta.h"
