/*
 * Sizes the thumbnail container by adapter count; other statistics keep their defaults.
 */
#include "world/TypeInfo.h"

TypeInfo::TypeInfo(int number, unsigned int adapterCount) : type(number), thumbnail_textures(adapterCount) {}
