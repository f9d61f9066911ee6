// The stb decoders the toolkit uses, declarations only; StbImplementation.cpp holds the code.
#pragma once

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#include <stb_truetype.h>
