/* An editor plug-in for the tests: FINDWINDOW sets the follow flag, the other entries log
   their argument. VL_NO_FIND leaves out FINDWINDOW (the module is not kept). */
#include "vl_test.h"

#ifndef VL_NO_FIND
void VL_ENTRY(VLEDITORFINDWINDOW)(char* path, int* follow)
{
    *follow = 1;
    vl_log("FIND %s", path);
}
#endif
void VL_ENTRY(VLEDITOREXECPROGRAM)(char* text) { vl_log("PROGRAM %s", text); }
void VL_ENTRY(VLEDITOREXECOPTION)(char* text) { vl_log("OPTION %s", text); }
void VL_ENTRY(VLEDITORTOP)(void) { vl_log("TOP"); }
void VL_ENTRY(VLEDITORDOWN)(int* line) { vl_log("DOWN %d", *line); }
void VL_ENTRY(VLEDITORJUMP)(int* line) { vl_log("JUMP %d", *line); }
void VL_ENTRY(VLEDITOREXIT)(void) { vl_log("EXIT"); }
