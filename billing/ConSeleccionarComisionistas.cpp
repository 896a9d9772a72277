#include "billing/ConSeleccionarComisionistas.h"
