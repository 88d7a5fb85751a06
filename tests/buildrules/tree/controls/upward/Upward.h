#pragma once
#include "app/sound/Sound.h"
#include <gio/gio.h>
#include <glib.h>
#include <gmime/gmime.h>
#include <sodium.h>
#include <tiffio.h>
