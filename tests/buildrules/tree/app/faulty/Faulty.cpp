#include "Sound.h"
#include "app/sound/Sound.h"
#include "platform/other/Other.h"
#include <sys/stat.h>
  #  include <pwd.h>
#include <csignal>
#include <memory>
