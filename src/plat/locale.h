// Number formatting must not follow the user's locale: values are read with '.' decimals and
// written with '.' into files other programs read. The front ends call this at start, after any
// toolkit that sets the locale from the environment.
#pragma once

void plat_use_c_numeric_locale();
