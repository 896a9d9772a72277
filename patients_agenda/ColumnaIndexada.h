#pragma once

// The indexed form of a column is shared by every subsystem's listings.
#include "core/ColumnaIndexada.h"
