#include "core/ConConfigurarClaveUsuario.h"
