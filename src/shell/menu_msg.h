// The English message file "velmor5000.mes": its presence at start-up switches every text of the
// program to English (g_english_ui, defs/lang.h); its lines carry the English menu texts that
// the window's menu translation reads in menu order.
//
// Line forms: "#", empty lines and lines starting with a carriage return are skipped; "[text]"
// is form 1, " text" form 2, "  text" form 3; any other line is skipped. Lines are read whole
// and their CR LF or LF ending removed before the forms apply, so a long line or a file written
// on another system never shifts the texts after it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

enum { MENU_MESSAGE_SIZE = 80 };

// The open message file from start-up until the menu translation has read it, or null.
extern FILE* g_message_file;

// Opens "velmor5000.mes" from the current folder, else from the program folder; when found it
// stays open as g_message_file and g_english_ui becomes 1.
void menu_open_message_file();
// The next text into buf (MENU_MESSAGE_SIZE bytes, longer texts cut at a character boundary):
// 1, 2 or 3 by its form, 0 at the end of the file.
int menu_read_message(char* buf);
// The next line of the command-menu labels that follow the menu texts: lines starting with "#",
// a carriage return or a line feed are skipped, the others taken whole without their line end
// (MENU_MESSAGE_SIZE bytes, cut at a character boundary); 0 at the end of the file.
int menu_read_label(char* buf);
// Closes the message file.
void menu_close_message_file();

// The command-menu pane's title (field 0) and its 21 button texts (fields 1-21): a 4-byte text
// followed by its mnemonic, cp932. Japanese until the menu translation replaces the texts.
enum { MENU_LABEL_COUNT = 22, MENU_LABEL_SIZE = 9 };
extern char g_cmd_menu_labels[MENU_LABEL_COUNT][MENU_LABEL_SIZE];
// Takes the labels from the message file after the menu texts: the first line as the title,
// the first four bytes of each following line over the text of fields 1-21 (the mnemonic
// stays). When the file ends early the rest take the last line read, which is last_text (the
// last menu text read) when the file ended before the labels.
void menu_translate_labels(const char* last_text);

// The menu translation's reading: count menu texts in menu order (a file that ends early gives
// the rest its last text), then the command-menu labels (menu_translate_labels); closes the file.
// A file that leaves a menu text or the command menu's title empty, or whose texts hold bytes
// that are not text in its encoding (cp932), is named on stderr and in the run log, and the
// English texts built into the program (those of the file that comes with it) are used instead,
// the labels' included.
std::vector<std::string> menu_read_translation(size_t count);

// The tool display pane's dimension label (cp932, 4 characters) in the current language: the
// English twin of a Japanese label while English texts are in use, else the label itself.
const char* menu_tool_dim_label(const char* label);
