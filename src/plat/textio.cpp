#include "plat/textio.h"

int plat_text_getc(FILE* f)
{
    int c = std::getc(f);
    if (c == '\r') {
        int next = std::getc(f);
        if (next != EOF)
            std::ungetc(next, f);
        if (next != '\n')
            c = '\n';
    }
    return c;
}

bool plat_read_line(FILE* f, char* buf, int size, bool* split, int* length)
{
    if (split)
        *split = false;
    if (length)
        *length = 0;
    if (!f || !buf || size < 2) {
        if (buf && size > 0)
            buf[0] = '\0';
        return false;
    }
    int n = 0;
    int c = EOF;
    while (n < size - 1) {
        c = plat_text_getc(f);
        if (c == '\r')
            c = std::getc(f);  // the LF of a CR LF: the line ends in one '\n'
        if (c == EOF)
            break;
        buf[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buf[n] = '\0';
    if (length)
        *length = n;
    if (n == 0)
        return false;
    if (buf[n - 1] == '\n' || c == EOF)
        return true;
    // The buffer filled. At the end of the file the line is whole; otherwise the rest of the line
    // (even if only its line end) comes with the next read, as with fgets.
    int next = std::getc(f);
    if (next == EOF)
        return true;
    std::ungetc(next, f);
    if (split)
        *split = true;
    return true;
}
