#include "billing/ConBusquedaPruebas.h"
