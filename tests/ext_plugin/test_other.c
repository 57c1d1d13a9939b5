/* Simulation, saver, synchroniser and NC comment tool plug-ins for the tests, one kind per
   build (VL_SIM, VL_SAVE, VL_SYNC, VL_NCCOM); VL_EMPTY builds a module with no entry. */
#include <string.h>

#include "vl_test.h"

#ifdef VL_SIM
void VL_ENTRY(VLSIMMENUITEM)(int* lang, char* name) { (void)lang; strcpy(name, "Sim " VL_TAG); }
void VL_ENTRY(VLSIMGETWORK)(void) {}
void VL_ENTRY(VLSIMCUTWORK)(void) {}
void VL_ENTRY(VLSIMFREE)(void) { vl_log("SIMFREE " VL_TAG); }
#endif

#ifdef VL_SAVE
void VL_ENTRY(VLSAVESUFFIX)(char* s) { strcpy(s, ".VSV"); }
void VL_ENTRY(VLSAVEKIND)(int* lang, char* name) { (void)lang; strcpy(name, "Saver"); }
void VL_ENTRY(VLSAVESAVEWORK)(void) {}
void VL_ENTRY(VLSAVEPARAMETER)(int* result) { *result = 7; }
#endif

#ifdef VL_SYNC
void VL_ENTRY(VLSYNCINIT)(int* ok) { *ok = 1; }
/* GET hands back D1 = 1.5 with wear 0.25, H2 = 100.5 and the X of work offset 1 (G54) = 12.5;
   VL_SYNC_FAIL in the environment makes it fail after writing them. PUT logs what it was given. */
void VL_ENTRY(VLSYNCGET)(float* d, float* h, float* w, int* ok)
{
    d[1] = 1.5f;
    d[1000 + 1] = 0.25f;
    h[2] = 100.5f;
    w[5] = 12.5f;
    *ok = getenv("VL_SYNC_FAIL") ? 0 : 1;
    vl_log("GET");
}
#ifdef VL_SYNC_PUT
void VL_ENTRY(VLSYNCPUT)(float* d, float* h, float* w, int* ok)
{
    vl_log("PUT D1=%g/%g H2=%g G54X=%g", d[1], d[1000 + 1], h[2], w[5]);
    *ok = 1;
}
#endif
void VL_ENTRY(VLSYNCGETNAME)(const char* name, int* flag) { vl_log("GETNAME %s %d", name, *flag); }
void VL_ENTRY(VLSYNCFREE)(void) { vl_log("SYNCFREE"); }
#endif

#ifdef VL_NCCOM
/* Comment tools: a block with "(BALL" defines a ball end mill of diameter 8 named "COMBALL";
   "(LEN" a tool length of 60; "(LAST" defines the ball as the last tool (state 2: no more
   tools wanted). The whole file defines a bull-nose end mill of diameter 12 with corner
   radius 2. The per-block entries are built with VL_NCCOM_BLOCK only. */
void VL_ENTRY(ZUDIVIRINIT)(int* ok) { *ok = 1; }

static void tool_common(float* dia, float* e1, float* f4, float* f5, float* f6, float* e2,
                        float* e3, float* flute, float* shift, int* pen)
{
    (void)f4;
    (void)f5;
    (void)f6;
    (void)e2;
    (void)e3;
    *dia = 8;
    e1[0] = 1;
    *flute = 20;
    *shift = 1.5f;
    *pen = 4;
}

#ifdef VL_NCCOM_BLOCK
void VL_ENTRY(ZUDIVIRTOOL)(char* text, int* type, float* dia, float* e1, float* f4, float* f5,
                           float* f6, float* e2, float* e3, float* flute, char* name,
                           float* shift, int* pen, int* state)
{
    vl_log("TOOL %s", text);
    const int last = strstr(text, "(LAST") != NULL;
    if (!last && !strstr(text, "(BALL")) {
        *state = 0;
        return;
    }
    tool_common(dia, e1, f4, f5, f6, e2, e3, flute, shift, pen);
    *type = 101;
    strcpy(name, "COMBALL");
    *state = last ? 2 : 1;
}
#endif

void VL_ENTRY(ZUDIVIRTOOLF)(char* path, int* type, float* dia, float* e1, float* f4, float* f5,
                            float* f6, float* e2, float* e3, float* flute, char* name,
                            float* shift, int* pen, int* state)
{
    vl_log("TOOLF %s", path);
    tool_common(dia, e1, f4, f5, f6, e2, e3, flute, shift, pen);
    *dia = 12;
    e1[0] = 2;
    *type = 3;
    name[0] = 0;
    *state = 1;
}

#ifdef VL_NCCOM_BLOCK
void VL_ENTRY(ZUDIVIRTOOLLEN)(char* text, int* kind, float* v1, float* v2, float* v3, float* d,
                              int* state)
{
    (void)v2;
    (void)v3;
    (void)d;
    vl_log("TOOLLEN %s", text);
    if (!strstr(text, "(LEN")) {
        *state = 0;
        return;
    }
    *kind = 1;
    *v1 = 60;
    *state = 1;
}
#endif
#endif

#ifdef VL_EMPTY
void vl_nothing(void) {}
#endif
