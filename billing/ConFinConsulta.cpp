#include "billing/ConFinConsulta.h"
