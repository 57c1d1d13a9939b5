#include "plat/enc.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Runs iconv over the whole text. With lenient set, a byte that does not convert becomes '?' and
// the conversion goes on; otherwise the first such byte fails the conversion.
bool convert(const char* to, const char* from, const char* text, bool lenient, std::string* out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        return false;
    std::string result;
    size_t in_left = std::strlen(text);
    char* in = const_cast<char*>(text);
    char buf[512];
    bool ok = true;
    while (in_left > 0) {
        char* o = buf;
        size_t o_left = sizeof buf;
        size_t r = iconv(cd, &in, &in_left, &o, &o_left);
        result.append(buf, o - buf);
        if (r != (size_t)-1)
            continue;
        if (errno == E2BIG)
            continue;
        if (!lenient) {
            ok = false;
            break;
        }
        // EILSEQ or an incomplete sequence at the end: skip one byte.
        result.push_back('?');
        ++in;
        --in_left;
    }
    if (ok) {
        char* o = buf;
        size_t o_left = sizeof buf;
        iconv(cd, nullptr, nullptr, &o, &o_left);
        result.append(buf, o - buf);
    }
    iconv_close(cd);
    if (ok)
        *out = std::move(result);
    return ok;
}

}  // namespace

const char* enc_sjis(const char* utf8)
{
    // Nodes of an unordered_map never move, so the returned pointers stay valid.
    static std::mutex lock;
    static std::unordered_map<std::string, std::string> cache;
    if (!utf8)
        return "";
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(utf8);
    if (it == cache.end()) {
        std::string sjis;
        if (!enc_utf8_to_sjis(utf8, &sjis))
            sjis = utf8;
        it = cache.emplace(utf8, std::move(sjis)).first;
    }
    return it->second.c_str();
}

bool enc_sjis_to_utf8(const char* sjis, std::string* out)
{
    return convert("UTF-8", "CP932", sjis, false, out);
}

bool enc_utf8_to_sjis(const char* utf8, std::string* out)
{
    return convert("CP932", "UTF-8", utf8, false, out);
}

std::string enc_to_utf8(const char* sjis)
{
    // Stretches between bytes below 0x40 are cut apart: no byte of a cp932 character lies
    // there, nor any of a UTF-8 one. A stretch that reads as UTF-8 is a name as it was given;
    // none of the program's own cp932 texts reads so.
    std::string out;
    const char* p = sjis ? sjis : "";
    while (*p) {
        size_t n = 0;
        while (p[n] && static_cast<unsigned char>(p[n]) >= 0x40)
            ++n;
        std::string stretch(p, n);
        std::string shown;
        if (enc_is_utf8_text(stretch.c_str(), n) ||
            !convert("UTF-8", "CP932", stretch.c_str(), true, &shown))
            shown = stretch;
        out += shown;
        p += n;
        while (*p && static_cast<unsigned char>(*p) < 0x40)
            out += *p++;
    }
    return out;
}

std::string enc_name_to_utf8(const char* name)
{
    const std::string given = name ? name : "";
    const bool ascii = std::all_of(given.begin(), given.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string out;
    if (ascii || enc_is_utf8_text(given.c_str(), given.size()) ||
        !enc_sjis_to_utf8(given.c_str(), &out))
        return given;
    return out;
}

bool enc_is_lead_byte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool enc_is_utf8_text(const char* text, size_t len)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    bool wide = false;
    for (size_t i = 0; i < len;) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        unsigned min;
        unsigned cp;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1, min = 0x80, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, min = 0x800, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= len)
            return false;
        for (size_t k = 1; k <= n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        wide = true;
        i += n + 1;
    }
    return wide;
}

int enc_strnicmp(const char* a, const char* b, size_t n)
{
    bool trail = false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (!trail) {
            if (ca >= 'A' && ca <= 'Z')
                ca = static_cast<unsigned char>(ca - 'A' + 'a');
            if (cb >= 'A' && cb <= 'Z')
                cb = static_cast<unsigned char>(cb - 'A' + 'a');
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
        // Both texts have the same lead byte here, so their trail bytes line up.
        trail = !trail && enc_is_lead_byte(ca);
    }
    return 0;
}

int enc_stricmp(const char* a, const char* b)
{
    return enc_strnicmp(a, b, static_cast<size_t>(-1));
}
