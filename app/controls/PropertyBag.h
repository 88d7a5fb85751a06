#pragma once

// The bag lives beneath the control libraries, which store their properties in it too.
#include "platform/core/PropertyBag.h"
