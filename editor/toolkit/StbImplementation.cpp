// The single translation unit that compiles the stb decoders. PNG only, from memory only:
// the toolkit never reads files.
#define STB_IMAGE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include "StbHeaders.h"
