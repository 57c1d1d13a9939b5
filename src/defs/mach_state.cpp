// Definitions of the machine definition and the part models, with their program-start
// values (the "kept" fields keep these until a file gives them).
#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/mtl.h"

MachineDef g_machine_def = [] {
    MachineDef d{};
    d.atc_type = 1;
    d.tool_change_time = 1.0f;
    for (int i = 0; i < 3; ++i) {
        d.rapid[i] = 10000.0f;
        d.rapid_acceleration[i] = 0.1f;
        d.max_feedrate[i] = 10000.0f;
        d.acceleration[i] = 0.3f;
    }
    d.rotary1_axis = 0;
    d.rotary1_others[0] = 1;
    d.rotary1_others[1] = 2;
    d.rotary2_axis = 2;
    d.rotary2_others[0] = 0;
    d.rotary2_others[1] = 1;
    d.rotary1_vector[0] = 1.0;
    d.rotary2_vector[2] = 1.0;
    d.axis1_turn[0] = d.axis2_turn[0] = 1.0;
    d.axis1_tilt[0] = d.axis2_tilt[0] = 1.0;
    d.table_type = 1;
    d.table2_type = d.head_type = d.head1_type = d.head2_type = 2;
    return d;
}();
char g_machine_name[MACH_NAME_SIZE] = {};
int g_axis_direction = 0;
int g_rot_type = 0;
double g_default_tool_axis[3] = {0.0, 0.0, 1.0};
int g_axis_count = 5;

MachineModels g_machine_models = {};
int g_vice_kept = 0;
MachPartRotation g_part_rotation = {0, {0, 0, 0}, 2, 1.0, 0.0};

int g_mtl_state = 0;
int64_t g_mtl_time = 0;
