#pragma once
#include "controls/upward/Upward.h"
#include <tiffio.h>
