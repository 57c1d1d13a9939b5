/* A reader plug-in for the tests: a fixed list of moves. Variants by definitions:
   VL_NO_PATH (neither PATH nor PATHIJK), VL_IJK_ONLY (PATHIJK instead of PATH),
   VL_INIT_DECLINE (INIT answers 0), VL_NO_TOOLLEN, VL_OVERLONG (fills every text buffer to
   its last byte without a terminator), VL_TAG (the suffix and name letter). With the
   environment's VL_TEST_CUT set, the start point and the moves are those of a slot cut into
   a box (see k_cut below). */
#include <string.h>

#include "vl_test.h"

static int s_next;

/* Moves of the list in use (the arrays below). */
static int move_count(void) { return getenv("VL_TEST_CUT") ? 6 : 3; }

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
    *blocks = move_count();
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
    const int cut = getenv("VL_TEST_CUT") != NULL;
    p[0] = cut ? -20 : 10;
    p[1] = cut ? 50 : 20;
    p[2] = cut ? 50 : 30;
    p[3] = 0;
    p[4] = cut ? 0 : 90;
}

#if !defined(VL_NO_PATH)
/* Moves: a rapid, a feed move, a tool change to tool 2, then the end. */
static const int k_lines[] = {10, 20, 30};
static const int k_motions[] = {0, 1, 1002};
static const double k_xyz[][3] = {{0, 0, 50}, {10, 0, 50}, {0, 0, 0}};

/* The slot: down to Z-5 at feed, across X to 120, a tool change to tool 2, a half circle
   (CCW about (120, 40)) at Z5 above the box, then up; line 0 lets the program count. */
static const int k_cut_lines[] = {10, 20, 30, 40, 0, 60};
static const int k_cut_motions[] = {1, 1, 1002, 0, 3, 0};
static const double k_cut_xyz[][3] = {{-20, 50, -5}, {120, 50, -5}, {0, 0, 0},
                                      {120, 50, 5},  {120, 30, 5},  {120, 30, 50}};

/* Fills move i of the list in use; false past its end. */
static int take_move(int i, int* line, int* motion, double* xyz, double* feed)
{
    const int cut = getenv("VL_TEST_CUT") != NULL;
    if (i >= move_count())
        return 0;
    *line = cut ? k_cut_lines[i] : k_lines[i];
    *motion = cut ? k_cut_motions[i] : k_motions[i];
    for (int k = 0; k < 3; k++)
        xyz[k] = cut ? k_cut_xyz[i][k] : k_xyz[i][k];
    *feed = cut ? (*motion == 0 ? 0 : 400) : (i == 1 ? 500 : 0);
    return 1;
}
#endif

#if !defined(VL_NO_PATH) && !defined(VL_IJK_ONLY)
void VL_ENTRY(VLREADPATH)(int* line, int* motion, double* out6, double* move, double* arc,
                          int* plane, double* feed, void* buffer, void* data_word, int* result)
{
    (void)out6;
    int* word = (int*)data_word;
    if (!take_move(s_next, line, motion, move, feed)) {
        *result = 0;
        return;
    }
    move[5] = 1;
    if (getenv("VL_TEST_CUT")) {
        arc[0] = 120;
        arc[1] = 40;
        arc[2] = 5;
    } else {
        arc[0] = 5;
    }
    *plane = 17;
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
    if (!take_move(s_next, line, motion, move, feed)) {
        *result = 0;
        return;
    }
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
