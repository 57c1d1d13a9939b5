/* Shared by the test plug-ins: the exported-name form and the call log. */
#ifndef VL_TEST_H
#define VL_TEST_H

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

/* VL_UNDERSCORE exports every entry as "_NAME" only. */
#ifdef VL_UNDERSCORE
#define VL_ENTRY(name) _##name
#else
#define VL_ENTRY(name) name
#endif

#ifndef VL_TAG
#define VL_TAG "A"
#endif

/* Appends one line to the file named by VL_TEST_LOG, when set. */
static inline void vl_log(const char* fmt, ...)
{
    const char* path = getenv("VL_TEST_LOG");
    if (!path)
        return;
    FILE* f = fopen(path, "a");
    if (!f)
        return;
    va_list ap;
    va_start(ap, fmt);
    vfprintf(f, fmt, ap);
    va_end(ap);
    fputc('\n', f);
    fclose(f);
}

#endif
