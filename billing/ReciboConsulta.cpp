#include "billing/ReciboConsulta.h"
