// Numbers typed into the dialogs' edit fields. Every field is read as the decimal number its
// text begins with, from at most its first 24 characters; a text that does not begin with one
// reads as 0. The work offset table also takes one arithmetic step ("100+2.5", "10*3").
// Pure functions on cp932 or ASCII text; any thread.
#pragma once

enum { UI_TYPED_TEXT_MAX = 24 };

// The decimal number at the start of text (blanks skipped, a sign, digits with an optional point
// and exponent), looking at no more than UI_TYPED_TEXT_MAX characters. Anything else -- letters,
// the words "inf" and "nan", hexadecimal forms, a value too large for a double -- gives 0.
double ui_leading_number(const char* text);

// The value of a typed work offset: the leading number, or, when one of "-", "+", "*", "/"
// follows that number, the leading number combined with the number after the operator (only
// the first operator counts: "1+2+3" gives 3; a leading minus belongs to the first number:
// "-5*2" gives -10; a division by 0 keeps the first number). Returns 1 when an operator was
// found, else 0; value always receives the result.
int ui_eval_typed_value(const char* text, double* value);
