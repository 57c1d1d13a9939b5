// The language of the program's texts. Every message exists in English and in Japanese. The
// language switch of the shell sets the flag; every layer that shows or writes a text reads it,
// so it lives at the bottom with the definitions.
#pragma once

// 1 when the English texts are in use, 0 for the Japanese texts.
extern int g_english_ui;
// The text of the language in use; japanese_utf8 is converted to cp932 (plat/enc.h).
const char* lang_text(const char* english, const char* japanese_utf8);
