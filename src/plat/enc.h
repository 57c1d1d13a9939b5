// Text encodings at the program's edges.
//
// Inside the program every text is cp932 (Shift-JIS with the Windows extensions), byte for byte as
// the definition files, NC programs and reports carry it. The terminal, the GUI toolkit and the
// names on the disk are UTF-8; the few places that meet them convert here. Japanese texts of the
// program itself are written as UTF-8 literals in the source and pass through enc_sjis once.
// Every module may call these; conversions use iconv and are safe on any thread.
#pragma once

#include <cstddef>
#include <string>

// Conversion of the program's own texts.

// The cp932 form of a UTF-8 text, converted on first use and kept for the life of the program, so
// the pointer may be stored. A text that has no cp932 form comes back unchanged.
const char* enc_sjis(const char* utf8);

// Conversion at the edges.

// cp932 -> UTF-8. False (and *out untouched) when the text is not valid cp932.
bool enc_sjis_to_utf8(const char* sjis, std::string* out);
// UTF-8 -> cp932. False (and *out untouched) when a character has no cp932 form.
bool enc_utf8_to_sjis(const char* utf8, std::string* out);
// cp932 -> UTF-8 for display: bytes that do not convert become '?'. A name inside the text that
// already is UTF-8 (as the terminal or a UTF-8 script gave it) is shown as it stands. Never fails.
std::string enc_to_utf8(const char* sjis);
// A file name in the disk's encoding: a name that is valid UTF-8 as it stands, any other read
// as cp932 (a name from a cp932 file or script); one that is neither stays as it is.
std::string enc_name_to_utf8(const char* name);

// Byte classes.

// First byte of a cp932 double-byte character (0x81-0x9F, 0xE0-0xFC). The byte after it is its
// trail byte, which can be any of 0x40-0xFC, '\' (0x5C) and ASCII letters included.
bool enc_is_lead_byte(unsigned char c);
// True when the text is valid UTF-8 and holds at least one non-ASCII character.
bool enc_is_utf8_text(const char* text, size_t len);

// Comparisons of cp932 texts without regard to ASCII case. Only single-byte letters fold: the trail
// byte of a double-byte character (which can be an ASCII letter) is compared as it is.
int enc_stricmp(const char* a, const char* b);
int enc_strnicmp(const char* a, const char* b, size_t n);
