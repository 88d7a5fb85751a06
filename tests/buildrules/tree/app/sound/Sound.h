#pragma once
#include "platform/low/Low.h"
#include <QString>
#include <cstdint>
