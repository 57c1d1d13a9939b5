/*
 * Chooses a text per call, converting only the Japanese one.
 */
#include "plat/lang.h"

#include "plat/enc.h"

int g_english_ui = 0;

const char* lang_text(const char* english, const char* japanese_utf8)
{
    return g_english_ui ? english : enc_sjis(japanese_utf8);
}
