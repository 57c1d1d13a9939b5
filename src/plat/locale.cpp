/*
 * Pins LC_NUMERIC alone to "C"; the other locale categories stay unchanged.
 */
#include "plat/locale.h"

#include <clocale>

void plat_use_c_numeric_locale()
{
    std::setlocale(LC_NUMERIC, "C");
}
