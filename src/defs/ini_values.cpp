#include "defs/ini_values.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "defs/fld.h"
#include "defs/settings.h"
#include "plat/enc.h"
#include "plat/ini.h"

std::string ini_text(const char* section, const char* key, const char* def) {
    char buf[PLAT_PROFILE_VALUE_MAX + 1];
    plat_profile_get_string(g_ini_path, section, key, def, buf, int(sizeof buf));
    return buf;
}

void ini_text_to(const char* section, const char* key, const char* def, char* out,
                 size_t size) {
    ini_copy(out, size, ini_text(section, key, def).c_str());
}

int32_t ini_int(const char* section, const char* key, int32_t def) {
    return plat_profile_get_int(g_ini_path, section, key, def);
}

bool ini_word(const char* value, const char* word) {
    return enc_strnicmp(value, word, std::strlen(word)) == 0;
}

int32_t ini_word_choice(const char* value, std::initializer_list<IniWord> words,
                        int32_t otherwise) {
    for (const IniWord& w : words)
        if (ini_word(value, w.word)) return w.value;
    return otherwise;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of p that reads as a decimal number (sign, digits with
// an optional point, optional exponent); 0 when it holds no digit.
size_t number_prefix(const char* p, bool integer) {
    size_t i = 0;
    if (p[i] == '+' || p[i] == '-') ++i;
    size_t digits = 0;
    while (is_digit(p[i])) ++i, ++digits;
    if (integer) return digits ? i : 0;
    if (p[i] == '.') {
        ++i;
        while (is_digit(p[i])) ++i, ++digits;
    }
    if (!digits) return 0;
    if (p[i] == 'e' || p[i] == 'E') {
        size_t j = i + 1;
        if (p[j] == '+' || p[j] == '-') ++j;
        if (is_digit(p[j])) {
            while (is_digit(p[j])) ++j;
            i = j;
        }
    }
    return i;
}

const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

}  // namespace

double ini_number(const char* text) {
    const char* p = skip_blanks(text);
    size_t n = number_prefix(p, false);
    if (n == 0) return 0.0;
    std::string prefix(p, n);
    double v = std::strtod(prefix.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

int32_t ini_integer(const char* text) {
    const char* p = skip_blanks(text);
    size_t n = number_prefix(p, true);
    if (n == 0) return 0;
    std::string prefix(p, n);
    long long v = std::strtoll(prefix.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

double ini_first_number(const char* text) {
    int32_t cur = 0;
    double v = 0.0;
    fld_next_double(&cur, text, &v);
    return std::isfinite(v) ? v : 0.0;
}

namespace {

// Reads count numbers into out: the first one right behind the "(" at or after *pos (or
// behind the next "," when after_paren is false), each further one right behind the next
// ",". Each number is converted from the character behind its delimiter, so an empty field
// between two delimiters reads 0 and the fields keep their places. Stops at the first
// missing delimiter, or one that ends the value (a value cut short), keeping the values not
// yet read, and then gives false. *pos ends just behind the last delimiter.
bool read_group(const char* value, int32_t* pos, bool after_paren, double* out, int count) {
    const char* p = value + *pos;
    for (int i = 0; i < count; ++i) {
        p = std::strchr(p, i == 0 && after_paren ? '(' : ',');
        if (!p || !p[1]) return false;
        ++p;
        out[i] = ini_number(p);
        *pos = int32_t(p - value);
    }
    return true;
}

}  // namespace

void ini_parse_six_numbers(const char* value) {
    double v[6] = {g_settings.box_min[0], g_settings.box_min[1], g_settings.box_min[2],
                   g_settings.box_max[0], g_settings.box_max[1], g_settings.box_max[2]};
    int32_t pos = 0;
    read_group(value, &pos, true, v, 6);
    for (int a = 0; a < 3; ++a) {
        g_settings.box_min[a] = v[a];
        g_settings.box_max[a] = v[3 + a];
    }
}

void ini_parse_xyz(const char* value) {
    const char* letter = std::strpbrk(value, "XYZ");
    if (!letter) return;
    g_settings.cylinder_axis = int32_t(*letter - 'X');
    int32_t pos = int32_t(letter - value);
    read_group(value, &pos, true, g_settings.cylinder, 6);
}

void ini_parse_initial_size2(const char* value) {
    struct AxisWords {
        const char* letters;  // upper-case letters that start the axis word
        const char* minus;    // word giving -1
        const char* plus;     // word giving 1
    };
    static const AxisWords axes[3] = {
        {"LRC", "LEFT", "RIGHT"},
        {"FBC", "FRONT", "BACK"},
        {"BTC", "BOTTOM", "TOP"},
    };
    int32_t pos = 0;
    for (int a = 0; a < 3; ++a) {
        const char* word = std::strpbrk(value + pos, axes[a].letters);
        if (!word) return;
        g_settings.size2_align[a] =
            ini_word_choice(word, {{axes[a].minus, -1}, {axes[a].plus, 1}}, 0);
        pos = int32_t(word - value);
        // The next axis word is searched behind the numbers of this one.
        if (!read_group(value, &pos, false, g_settings.size2_values[a], 3)) return;
    }
}

void ini_copy(char* dst, size_t size, const char* src) {
    if (size == 0) return;
    size_t n = std::strlen(src);
    if (n > size - 1) n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}
