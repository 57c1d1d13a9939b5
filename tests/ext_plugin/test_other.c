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
void VL_ENTRY(VLSYNCGET)(float* d, float* h, float* w, int* ok) { (void)d; (void)h; (void)w; *ok = 1; }
void VL_ENTRY(VLSYNCGETNAME)(const char* name, int* flag) { vl_log("GETNAME %s %d", name, *flag); }
void VL_ENTRY(VLSYNCFREE)(void) { vl_log("SYNCFREE"); }
#endif

#ifdef VL_NCCOM
void VL_ENTRY(ZUDIVIRTOOLF)(void) {}
void VL_ENTRY(ZUDIVIRINIT)(int* ok) { *ok = 1; }
#endif

#ifdef VL_EMPTY
void vl_nothing(void) {}
#endif
