#include "shell/typed_value.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool digit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The number at text and where it ends (text itself when there is none). Only the decimal form
// is read: strtod alone would also take "inf", "nan" and hexadecimal numbers, none of which is a
// length, and a pitch or offset that is not finite would poison every later computation.
double leading_number(const char* text, const char** end)
{
    char buf[UI_TYPED_TEXT_MAX + 1];
    std::strncpy(buf, text, UI_TYPED_TEXT_MAX);
    buf[UI_TYPED_TEXT_MAX] = 0;
    *end = text;
    size_t i = 0;
    while (buf[i] == ' ' || buf[i] == '\t')
        i++;
    const size_t first = i;
    if (buf[i] == '+' || buf[i] == '-')
        i++;
    const size_t mantissa = i;
    while (digit(buf[i]))
        i++;
    if (buf[i] == '.')
        for (i++; digit(buf[i]);)
            i++;
    if (i == mantissa || (i == mantissa + 1 && buf[mantissa] == '.'))
        return 0.0;
    if (buf[i] == 'e' || buf[i] == 'E') {
        size_t k = i + 1;
        if (buf[k] == '+' || buf[k] == '-')
            k++;
        if (digit(buf[k])) {
            while (digit(buf[k]))
                k++;
            i = k;
        }
    }
    buf[i] = 0;
    const double v = std::strtod(buf + first, nullptr);
    if (!std::isfinite(v))
        return 0.0;
    *end = text + i;
    return v;
}

}  // namespace

double ui_leading_number(const char* text)
{
    const char* end;
    return leading_number(text, &end);
}

int ui_eval_typed_value(const char* text, double* value)
{
    const char* end;
    double first = leading_number(text, &end);
    *value = first;
    // The operator is looked for after the character that starts the number, and never inside
    // the number itself: the sign of an exponent ("1e-3") is not an operator.
    const char* start = text;
    while (*start && !std::isdigit(static_cast<unsigned char>(*start)) && *start != '-' &&
           *start != '.' && *start != '\n')
        start++;
    const char* from = *start ? start + 1 : start;
    if (end > from)
        from = end;
    const char* op = std::strpbrk(from, "-+*/");
    if (!op)
        return 0;
    double second = ui_leading_number(op + 1);
    switch (*op) {
    case '-': *value = first - second; break;
    case '+': *value = first + second; break;
    case '*': *value = first * second; break;
    default:
        if (second != 0.0)
            *value = first / second;
        break;
    }
    return 1;
}
