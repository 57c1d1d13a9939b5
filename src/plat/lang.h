// The language of the program's texts. Every text the program shows or writes exists in English
// and in Japanese: Japanese unless the message file switched to English at start-up. Every layer
// that shows or writes a text reads the flag, the platform layer's own messages among them, so it
// lives at the very bottom (defs/lang.h is the face the layers above include).
#pragma once

// 1 when the English texts are in use, 0 for the Japanese texts.
extern int g_english_ui;
// The text of the language in use; japanese_utf8 is converted to cp932 (plat/enc.h).
const char* lang_text(const char* english, const char* japanese_utf8);
