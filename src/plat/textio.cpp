#include "plat/textio.h"

bool plat_read_line(FILE* f, char* buf, int size, bool* split)
{
    if (split)
        *split = false;
    if (!f || !buf || size < 2) {
        if (buf && size > 0)
            buf[0] = '\0';
        return false;
    }
    int n = 0;
    int c = EOF;
    while (n < size - 1) {
        c = std::getc(f);
        if (c == EOF)
            break;
        buf[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buf[n] = '\0';
    if (n == 0)
        return false;
    if (buf[n - 1] == '\n') {
        if (n >= 2 && buf[n - 2] == '\r') {
            buf[n - 2] = '\n';
            buf[n - 1] = '\0';
        }
        return true;
    }
    if (c == EOF)
        return true;
    // The buffer filled. Look ahead: at the end of the file the line is whole, and a CR that is
    // the last byte to fit belongs to the CRLF behind it. Otherwise the rest of the line (even
    // if only its newline) comes with the next read, as with fgets.
    int next = std::getc(f);
    if (next == EOF)
        return true;
    if (next == '\n') {
        if (buf[n - 1] == '\r') {
            buf[n - 1] = '\n';
            return true;
        }
        std::ungetc(next, f);
        if (split)
            *split = true;
        return true;
    }
    std::ungetc(next, f);
    if (split)
        *split = true;
    return true;
}
