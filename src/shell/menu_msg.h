// The English message file "velmor5000.mes": its presence at start-up switches every text of the
// program to English (g_english_ui, defs/lang.h); its lines carry the English menu texts that
// the window's menu translation reads in menu order.
//
// Line forms: "#", empty lines and lines starting with a carriage return are skipped; "[text]"
// is form 1, " text" form 2, "  text" form 3; any other line is skipped. Lines are read whole
// and their CR LF or LF ending removed before the forms apply, so a long line or a file written
// on another system never shifts the texts after it.
#pragma once

#include <cstdio>

enum { MENU_MESSAGE_SIZE = 80 };

// The open message file from start-up until the menu translation has read it, or null.
extern FILE* g_message_file;

// Opens "velmor5000.mes" from the current folder, else from the program folder; when found it
// stays open as g_message_file and g_english_ui becomes 1.
void menu_open_message_file();
// The next text into buf (MENU_MESSAGE_SIZE bytes, longer texts cut at a character boundary):
// 1, 2 or 3 by its form, 0 at the end of the file.
int menu_read_message(char* buf);
// Closes the message file.
void menu_close_message_file();
