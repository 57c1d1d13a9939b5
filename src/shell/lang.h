// The language of the program's texts. Every message exists in English and in Japanese.
#pragma once

// 1 when the English texts are in use, 0 for the Japanese texts.
extern int g_english_ui;
