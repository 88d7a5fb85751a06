#include "Sound.h"
#include "Sound.moc"
