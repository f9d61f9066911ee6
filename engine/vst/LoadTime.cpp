#include "LoadTime.h"

#include <clocale>
#include <cstring>

#if defined(_WIN32)
#include <float.h>
#include <windows.h>
#else
#include <fenv.h>
#endif

namespace {

char gDecimalSeparator = '.';

char ReadDecimalSeparator() {
#if defined(_WIN32)
  char text[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text) == 2) return text[0];
  return '.';
#else
  const std::lconv* conventions = std::localeconv();
  if (conventions && conventions->decimal_point && std::strlen(conventions->decimal_point) == 1)
    return conventions->decimal_point[0];
  return '.';
#endif
}

// Masks every floating-point exception of the loading thread, keeping its rounding and
// precision; no other thread's settings are touched.
void MaskFloatingPointExceptions() {
#if defined(_WIN32)
  _controlfp(_MCW_EM, _MCW_EM);
#else
  fedisableexcept(FE_ALL_EXCEPT);
#endif
}

struct LoadTimeSetup {
  LoadTimeSetup() {
    MaskFloatingPointExceptions();
    gDecimalSeparator = ReadDecimalSeparator();
  }
};

const LoadTimeSetup gLoadTimeSetup;

}  // namespace

char LoadTimeDecimalSeparator() { return gDecimalSeparator; }
