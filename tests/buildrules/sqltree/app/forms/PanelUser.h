#pragma once
#include "Panel.h"
