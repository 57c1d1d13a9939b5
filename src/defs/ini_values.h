// Value rules of the settings file, shared by the readers of its sections.
//
// A value word is recognised when the value's first n characters equal the word without
// regard to ASCII case, n being the word's length: "yes" and "YESTERDAY" both count as
// YES, "of" does not count as OFF. Where several words are tested, the first match in the
// given order decides. Numbers are read by their longest leading prefix (0 when there is
// none); texts are taken as they stand. Called by defs/ini_read.cpp, defs/define.cpp and
// the DMEdata value parsers below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// One word of a choice and the value it gives.
struct IniWord {
    const char* word;
    int32_t value;
};

// Fetching values from the settings file g_ini_path.
// The value of key in section, or def when the file, section or key is missing.
std::string ini_text(const char* section, const char* key, const char* def);
// The same into a buffer of size bytes (size - 1 characters kept).
void ini_text_to(const char* section, const char* key, const char* def, char* out, size_t size);
// The integer value of key ("Save" keys), def when missing.
int32_t ini_int(const char* section, const char* key, int32_t def);

// Value words.
bool ini_word(const char* value, const char* word);
// The value of the first word that value begins with, else otherwise.
int32_t ini_word_choice(const char* value, std::initializer_list<IniWord> words,
                        int32_t otherwise);

// Numbers.
// Longest leading number prefix (leading blanks skipped; sign, digits, point, exponent);
// 0 when there is none. Never infinite or NaN: a prefix out of range gives 0.
double ini_number(const char* text);
// Longest leading integer prefix; saturates at the 32-bit limits.
int32_t ini_integer(const char* text);
// The first number of the text found as the field parsers find one (defs/fld.h).
double ini_first_number(const char* text);

// The DMEdata work shapes; each parser stops at the first delimiter it misses and keeps
// the values not yet read.
// "INITIAL SIZE": six numbers from the first "(".
void ini_parse_six_numbers(const char* value);
// "INITIAL SIZE2": per axis a word (LEFT/RIGHT/CENTER, FRONT/BACK/CENTER,
// BOTTOM/TOP/CENTER) and three numbers.
void ini_parse_initial_size2(const char* value);
// "CYLINDER": an axis letter X, Y or Z, then six numbers from the "(" that follows.
void ini_parse_xyz(const char* value);

// Small text helpers.
// Copies src into dst of size bytes, cut to size - 1 characters.
void ini_copy(char* dst, size_t size, const char* src);
