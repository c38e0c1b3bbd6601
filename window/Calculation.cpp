#include "window/Calculation.h"

// (being written)
