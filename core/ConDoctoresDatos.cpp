#include "core/ConDoctoresDatos.h"
