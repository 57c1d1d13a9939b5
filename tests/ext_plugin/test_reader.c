/* A reader plug-in for the tests: a fixed list of moves. Variants by definitions:
   VL_NO_PATH (neither PATH nor PATHIJK), VL_IJK_ONLY (PATHIJK instead of PATH),
   VL_INIT_DECLINE (INIT answers 0), VL_NO_TOOLLEN, VL_OVERLONG (fills every text buffer to
   its last byte without a terminator), VL_TAG (the suffix and name letter). */
#include <string.h>

#include "vl_test.h"

static int s_next;

#ifdef VL_OVERLONG
static void fill(char* buf, int size, char c) { memset(buf, c, (size_t)size); }
#endif

void VL_ENTRY(VLREADSUFFIX)(char* suffix)
{
#ifdef VL_OVERLONG
    fill(suffix, 10, 'X');
#else
    strcpy(suffix, ".T" VL_TAG "X;.TPY");
#endif
    vl_log("SUFFIX " VL_TAG);
}

void VL_ENTRY(VLREADINIT)(int* ok)
{
#ifdef VL_INIT_DECLINE
    *ok = 0;
#else
    *ok = 1;
#endif
    vl_log("INIT " VL_TAG);
}

void VL_ENTRY(VLREADKIND)(int* lang, char* name)
{
#ifdef VL_OVERLONG
    fill(name, 50, 'N');
#else
    strcpy(name, *lang ? "Test reader " VL_TAG : "Reader " VL_TAG " JA");
#endif
    vl_log("KIND " VL_TAG " %d", *lang);
}

void VL_ENTRY(VLREADPATHCOLOR)(int* flag, unsigned char* colours)
{
    *flag = 1;
    for (int i = 0; i < 40; i++)
        colours[i] = (unsigned char)i;
}

void VL_ENTRY(VLREADTOTALBLOCK)(char* path, int* blocks)
{
    vl_log("TOTALBLOCK %s", path);
    *blocks = 3;
}

void VL_ENTRY(VLREADOPEN)(char* path)
{
    s_next = 0;
    vl_log("OPEN %s", path);
}

/* The tool kind comes from VL_TEST_TOOL_KIND (default 101: a ball end mill). */
void VL_ENTRY(VLREADTOOL)(int* kind, float* dia, float* a, float* f3, float* f4, float* f5,
                          float* b, float* c, double* block, char* text, float* shift, int* pen)
{
    const char* k = getenv("VL_TEST_TOOL_KIND");
    (void)block;
    *kind = k ? atoi(k) : 101;
    *dia = 10.0f;
    for (int i = 0; i < 6; i++)
        a[i] = 1.0f + (float)i;   /* 1 2 3 4 5 6 */
    *f3 = 11.0f;
    *f4 = 12.0f;
    *f5 = 40.0f;
    b[0] = 21.0f;
    b[1] = 22.0f;
    c[0] = 31.0f;
    c[1] = 32.0f;
#ifdef VL_OVERLONG
    fill(text, 256, 'Q');
#else
    strcpy(text, "PLUGBALL");
#endif
    *shift = 2.5f;
    *pen = 3;
    vl_log("TOOL");
}

#ifndef VL_NO_TOOLLEN
void VL_ENTRY(VLREADTOOLLEN)(int* kind, float* v1, float* v2, float* v3, float* d)
{
    *kind = 3;
    *v1 = 50.0f;
    *v2 = 20.0f;
    *v3 = 10.0f;
    d[0] = 8.0f;
    d[1] = 30.0f;
    d[2] = 40.0f;
    vl_log("TOOLLEN");
}
#endif

void VL_ENTRY(VLREADARBOR)(int* kind, int* mode, int* steps, float* a, float* b, int* c)
{
    *kind = 1;
    *mode = 0;
    *steps = 2;
    a[0] = 20.0f;
    a[1] = 30.0f;
    b[0] = 40.0f;
    b[1] = 50.0f;
    c[0] = c[1] = 0;
    vl_log("ARBOR");
}

void VL_ENTRY(VLREADSTARTPOINT)(double* p)
{
    p[0] = 10;
    p[1] = 20;
    p[2] = 30;
    p[3] = 0;
    p[4] = 90;
}

#if !defined(VL_NO_PATH)
/* Moves: a rapid, a feed move, a tool change to tool 2, then the end. */
static const int k_lines[] = {10, 20, 30};
static const int k_motions[] = {0, 1, 1002};
static const double k_xyz[][3] = {{0, 0, 50}, {10, 0, 50}, {0, 0, 0}};
#endif

#if !defined(VL_NO_PATH) && !defined(VL_IJK_ONLY)
void VL_ENTRY(VLREADPATH)(int* line, int* motion, double* out6, double* move, double* arc,
                          int* plane, double* feed, void* buffer, void* data_word, int* result)
{
    (void)out6;
    int* word = (int*)data_word;
    if (s_next >= 3) {
        *result = 0;
        return;
    }
    *line = k_lines[s_next];
    *motion = k_motions[s_next];
    for (int i = 0; i < 3; i++)
        move[i] = k_xyz[s_next][i];
    move[5] = 1;
    arc[0] = 5;
    *plane = 17;
    *feed = s_next == 1 ? 500 : 0;
    ++*word;
#ifdef VL_OVERLONG
    fill((char*)buffer, 1024, 'T');
#else
    sprintf((char*)buffer, "N%d word %d", *line, *word);
#endif
    *result = 1;
    s_next++;
}
#endif

#ifdef VL_IJK_ONLY
void VL_ENTRY(VLREADPATHIJK)(int* line, int* motion, double* move, double* axis, double* feed,
                             void* buffer, void* data_word, int* result)
{
    (void)buffer;
    (void)data_word;
    if (s_next >= 3) {
        *result = 0;
        return;
    }
    *line = k_lines[s_next];
    *motion = k_motions[s_next];
    for (int i = 0; i < 3; i++)
        move[i] = k_xyz[s_next][i];
    axis[0] = 0;
    axis[1] = 0.6;
    axis[2] = 0.8;
    *feed = 250;
    *result = 1;
    s_next++;
}
#endif

void VL_ENTRY(VLREADCLOSE)(void) { vl_log("CLOSE"); }
void VL_ENTRY(VLREADFREE)(void) { vl_log("FREE " VL_TAG); }
