// The compiled part of toml++, once for the whole program.
#define TOML_IMPLEMENTATION 1
#include "config/text/toml.h"
