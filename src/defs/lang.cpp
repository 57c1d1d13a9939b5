/*
 * Defines the shared interface-language flag, which starts at 0.
 */
#include "defs/lang.h"

int g_english_ui = 0;
