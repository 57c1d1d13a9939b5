// The language of the program's texts (plat/lang.h): g_english_ui and lang_text, the one way a
// text of the program gets its two languages. A text is written once in each language at the
// place it is said: lang_text("The file cannot be read.", "ファイルが読めません"); a text with
// values takes a format of each language with the values in the same order.
#pragma once

#include "plat/lang.h"
