// The settings of the program: every value of the settings file "velmor.ini" with its
// default, read once at start-up by ini_read_settings and partly written back at exit
// by ini_write_settings. Everything a reader, the interpreter, the simulation, the view
// or the shell needs to know about "how the user configured it" lives here.
//
// The values are plain globals: the named groups and scalars that other modules read
// directly (g_work_pitch, g_check_switches, g_colors in defs/colors.h, ...) and the
// g_settings record for the rest. Each field names its key in double quotes so that
// a key can be found with grep. Until ini_read_settings has run, every value holds the
// default listed beside it, except the three that the command line may set first:
// g_work_pitch and g_move_pitch (0 = not given yet) and the definition file paths.
//
// Callers: start-up (ini_read_settings once, after the command line), the main window
// at exit (ini_write_settings), the check and work dialogs (they change values and call
// cfg_update_check_flag, defs/define.h), and every module that reads a setting.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Sizes of the text settings (bytes including the terminating NUL).
enum {
    SETTINGS_PATH_SIZE = 256,
    SETTINGS_SUFFIX_SIZE = 16,
    SETTINGS_VERIFY_SUFFIX_SIZE = 10,   // "VERIFY SUFFIX": up to 9 characters
    SETTINGS_PROGRESS_NAME_SIZE = 24,   // "PROGRESS NAME": up to 23 characters
    SETTINGS_STL_MATRIX_SIZE = 64,      // "STL MATRIX": up to 63 characters
    SETTINGS_MAX_TOOL_LIMIT = 10000,    // larger "MAX MAGAZINE" values are refused
};

// Files and folders.
extern char g_ini_path[SETTINGS_PATH_SIZE];   // the settings file in use
// The user's settings file ("velmor.ini" of plat_user_config_dir) that takes the written keys
// while g_ini_path is the program folder's own (read because no other was found, not named by
// the command line): that folder is the installation's, not the user's. Empty otherwise and
// once ini_path_for_write has moved g_ini_path there.
extern char g_ini_user_path[SETTINGS_PATH_SIZE];
extern char g_start_dir[SETTINGS_PATH_SIZE];  // current folder at start, trailing separator
extern char g_help_path[SETTINGS_PATH_SIZE];  // "HELP\index.htm", here or in the program folder
extern char g_dir_ttl[SETTINGS_PATH_SIZE];    // "Target_TTLdir"      (default: start folder)
extern char g_dir_ctl[SETTINGS_PATH_SIZE];    // "Target_CTLdir"      (default: start folder)
extern char g_dir_mtl[SETTINGS_PATH_SIZE];    // "Target_MTLdir"      (default: start folder)
extern char g_dir_zev[SETTINGS_PATH_SIZE];    // "Target_DMEdir"      (default: start folder)
extern char g_dir_nc[SETTINGS_PATH_SIZE];     // "Target_NCdir"       (default: start folder)
extern char g_dir_length[SETTINGS_PATH_SIZE]; // "Target_LENGTHdir"   (default: empty)
extern char g_dir_verify[SETTINGS_PATH_SIZE]; // "Target_VERIFYdir"   (default: empty)
extern char g_dir_optnc[SETTINGS_PATH_SIZE];  // "Target_OPT-NCdir"   (default: empty)
extern char g_dir_cutdata[SETTINGS_PATH_SIZE];// "Target_CUT-DATAdir" (default: empty)
extern char g_dir_video[SETTINGS_PATH_SIZE];  // "Target_VIDEOdir"    (default: start folder)
// g_dir_log ("Target_LOGdir") and g_prog_dir belong to the run log (defs/log.h, defs/util.h).

// Definition files, resolved from "TOOL_TABLE" ("atc.ttl"), "CONTROLLER_TABLE"
// ("hanuc.ctl") and "MACHINE_TABLE" ("oguma.mtl"). A name the command line put here
// before ini_read_settings runs takes the place of the key.
extern char g_ttl_path[SETTINGS_PATH_SIZE];
extern char g_ctl_path[SETTINGS_PATH_SIZE];
extern char g_mtl_path[SETTINGS_PATH_SIZE];

// Section ExecEditor and ExecSelf: the external editor commands.
struct EditorPaths {
    char program[SETTINGS_PATH_SIZE];      // "EXEC_PROGRAM" ("notepad")
    char option[SETTINGS_PATH_SIZE];       // "EXEC_OPTION" ("%1")
    int32_t macro_no;                      // "EXEC_MACRO_NO" (-1)
    char macro_name[SETTINGS_PATH_SIZE];   // "EXEC_MACRO_NAME" ("VIDUDEZUDO.VOZ")
    char ttl_editor[SETTINGS_PATH_SIZE];   // "EXEC_TTL_EDITOR" (EXEC_PROGRAM)
    char ctl_editor[SETTINGS_PATH_SIZE];   // "EXEC_CTL_EDITOR" (EXEC_PROGRAM)
    char mtl_editor[SETTINGS_PATH_SIZE];   // "EXEC_MTL_EDITOR" (EXEC_PROGRAM)
    char ini_editor[SETTINGS_PATH_SIZE];   // "EXEC_INI_EDITOR" (EXEC_PROGRAM)
    char def_editor[SETTINGS_PATH_SIZE];   // "EXEC_DEF_EDITOR" (EXEC_PROGRAM)
    char self_option[SETTINGS_PATH_SIZE];  // [ExecSelf] "EXEC_OPTION" (SETTINGS_SELF_OPTION)
};
extern EditorPaths g_editor_paths;
// The options of a second window of the program (X in the view) unless the settings give their
// own: the current NC program ("%1", expanded as the editor's) cut in a stock that fits it.
inline constexpr char SETTINGS_SELF_OPTION[] = "-X2 %1";

// Pitches, undo and magazine size (section Define). g_max_tool ("MAX MAGAZINE", 200)
// is kept with the tool table (defs/tool.h).
extern double g_work_pitch;         // "PITCH(WORK)" 1.0; 0 until read or given on the command line
// "PITCH(MOVE)" 1.0; 0 until read or given on the command line. The pitch dialog changes it
// while a run may be active: the worker reads it once at the start of each move, so a new pitch
// applies from the next move on.
extern std::atomic<double> g_move_pitch;
extern int32_t g_undo_count;        // "UNDO" value + 1 (undo slots of a work, 1..20), 2
extern uint8_t* g_undo_redraw_marks;// g_undo_count bytes, cleared: redraw mark per undo slot

// "TOOL BASE POINT": 0 BOTTOM, 1 BALL-CENTER, 2 F-CENTER, 3 R-HEIGHT, 4 LENGTH-TOP,
// 5 ARBOR-TOP; g_tool_base_point_given is 1 when the key named one of them.
enum ToolBasePoint : int32_t {
    BASE_BOTTOM = 0,
    BASE_BALL_CENTER = 1,
    BASE_F_CENTER = 2,
    BASE_R_HEIGHT = 3,
    BASE_LENGTH_TOP = 4,
    BASE_ARBOR_TOP = 5,
};
extern int32_t g_tool_base_point;       // 0
extern int32_t g_tool_base_point_given; // 0

// Transparency of the drawn parts, each clamped to 0..1.
struct AlphaSettings {
    float work;     // "WORK ALPHA" 0.5
    float base;     // "BASE ALPHA" 0.5
    float tool;     // "TOOL ALPHA" 0.5
    float machine;  // "MACHINE ALPHA" 0.5
};
extern AlphaSettings g_alpha_settings;

// Order of the 25 structure pair checks ("TOOL-VICE CHECK" ... "HEAD-BASIC CHECK").
enum CheckPair {
    PAIR_TOOL_VICE, PAIR_TOOL_TABLE2, PAIR_TOOL_TABLE1, PAIR_TOOL_TABLE, PAIR_TOOL_BASIC,
    PAIR_ARBOR_VICE, PAIR_ARBOR_TABLE2, PAIR_ARBOR_TABLE1, PAIR_ARBOR_TABLE, PAIR_ARBOR_BASIC,
    PAIR_HEAD2_WORK, PAIR_HEAD2_VICE, PAIR_HEAD2_TABLE, PAIR_HEAD2_BASIC,
    PAIR_HEAD1_WORK, PAIR_HEAD1_VICE, PAIR_HEAD1_TABLE1, PAIR_HEAD1_TABLE, PAIR_HEAD1_BASIC,
    PAIR_HEAD_WORK, PAIR_HEAD_VICE, PAIR_HEAD_TABLE2, PAIR_HEAD_TABLE1, PAIR_HEAD_TABLE,
    PAIR_HEAD_BASIC,
    CHECK_PAIR_COUNT
};

// The check settings of section Define. Levels: see each key; a pair is tested when
// its value is 1 or more.
struct CheckSwitches {
    int32_t interference;        // "INTERFERENCE" YES: NO 0, TOOL 1, ARBOR 0, STOP 2, else 1
    int32_t arbor_check_mode;    // "ARBOR CHECK" NO: YES 3, OUTPUT 1, CUT 2, STOP 4, else 0
    int32_t len_check_all;       // "CHECK OF OUTPUT LENGTH" WORK: ALL 1, else 0
    int32_t height_check_type;   // "HEIGHT CHECK TYPE" A: 0 A, 1 B with a limit, 2 C
    double height_check_limit;   // limit of type B (-0.1 when the value gave no number)
    int32_t cut_length_mode;     // "HEIGHT CHECK" NO: NO 0, OUTPUT 1, STOP 3, else 2
    int32_t cut_chip_mode;       // "CHIP-W CHECK" NO: NO 0, OUTPUT 1, STOP 3, else 2
    int32_t spindle_check;       // "SPINDLE CHECK" NO: NO 0, STOP 2, else 1
    int32_t spindle_given;       // 1 when the two spindle values were given
    double spindle_values[2];    // the two numbers of SPINDLE CHECK (0 when not given)
    int32_t pair[CHECK_PAIR_COUNT];  // pair keys NO: NO 0, STOP 2, else 1
    double rapid_feed_threshold; // "RAPID FEEDRATE" 999999999.0 (NO: the same)
    int32_t tool_clearance_mode; // "TOOL CLEARANCE" NO: NO 0, YES 1, else 2 (with a value)
    double tool_clearance;       // the number of TOOL CLEARANCE mode 2
    int32_t arbor_clearance_mode;// "ARBOR CLEARANCE" NO: NO 0, YES 1, else 2 (with a value)
    double arbor_clearance;      // the number of ARBOR CLEARANCE mode 2
};
extern CheckSwitches g_check_switches;
extern int32_t g_any_check_on;   // 1 when some check is at its stopping level (cfg_update_check_flag)

// Parameters of the special tool kinds.
struct ToolKindParams {
    float welding_height;   // "WELDING(HEIGHT)" 0.5
    float welding_width;    // "WELDING(WIDTH)" 5.0
    int32_t welding_pen;    // "WELDING(PEN)" 0
    float grinder_depth;    // "GRINDER(DEPTH)" 1.0
    float grinder_width;    // "GRINDER(WIDTH)" 3.0
    int32_t grinder_pen;    // "GRINDER(PEN)" 0
    float paper_depth;      // "PAPER(DEPTH)" 0.1
    float paper_width;      // "PAPER(WIDTH)" 1.0
    int32_t paper_pen;      // "PAPER(PEN)" 0
    float brush_width;      // "BRUSH(WIDTH)" 1.0
    float hera_width;       // "HERA(WIDTH)" 1.0
};
extern ToolKindParams g_toolkind_params;

// Every other value of the settings file, by section; defaults in the comments.
struct Settings {
    // [DMEdata]
    char work_file_dir[SETTINGS_PATH_SIZE];  // folder of the last work file, starts as g_dir_zev
    int32_t zev_select;            // "ZEV SELECT" OFF: ON 1, else 0
    int32_t dmf_select;            // "DMF SELECT" ON: OFF 0, else 1
    int32_t stl_select;            // "STL SELECT" ON: OFF 0, else 1
    int32_t stl_axis;              // "STL AXIS" NO: +X 1, -X -1, +Y 2, -Y -2, +Z 3, -Z -3, else 0
    int32_t stl_filter;            // "STL FILTER" OFF: ON 1, else 0
    int32_t stl_check;             // "STL CHECK" OFF: ON 1, else 0
    int32_t import_coordinate;     // "IMPORT COORDINATE" MACHINE: WORK 1, else 0
    int32_t export_coordinate;     // "EXPORT COORDINATE" MACHINE: WORK 1, else 0
    int32_t input_coordinate;      // "INPUT COORDINATE" MACHINE: WORK 1, else 0
    int32_t rotation_coordinate;   // "ROTATION COORDINATE" MACHINE: WORK 1, else 0
    double box_min[3];             // "INITIAL SIZE" (0,0,0,100,100,30): minimum X, Y, Z
    double box_max[3];             //   ... maximum X, Y, Z
    int32_t size2_align[3];        // "INITIAL SIZE2" words per axis: LEFT/FRONT/BOTTOM -1,
                                   //   RIGHT/BACK/TOP 1, CENTER 0 (default -1, -1, -1)
    double size2_values[3][3];     //   three numbers per axis, the size first (100/200/50,0,0)
    int32_t cylinder_axis;         // "CYLINDER" X(-80,0,0,80,100,40): 0 X, 1 Y, 2 Z
    double cylinder[6];            //   its six numbers
    int32_t basic_model_on;        // 1 when a basic model was named at start: "BASIC MODEL" or
                                   //   "BASIC ZEV" (into g_basic_model_path, resolved with
                                   //   g_dir_zev), or the command line's -K

    // [NCdata]
    char nc_file_pattern[SETTINGS_PATH_SIZE];   // "Target_NCfile" "*.NC"

    // [OUTPUTdata]
    char verify_suffix[SETTINGS_VERIFY_SUFFIX_SIZE];  // "VERIFY SUFFIX" "txt"
    int32_t create_mode_length;    // "CREATE MODE(LENGTH)" NEW: APPEND 1, else 0
    int32_t create_mode_verify;    // "CREATE MODE(VERIFY)" NEW: APPEND 1, else 0
    int32_t naming_mode_length;    // "NAMING MODE(LENGTH)" NO: FIXED 1, AUTO 2, else 0
    int32_t naming_mode_verify;    // "NAMING MODE(VERIFY)" FIXED: AUTO 2, else 1

    // [Optimize]
    int32_t v_value;               // "V-VALUE" VOLUME: TORQUE 1, else 0
    int32_t opt_cut;               // "OPT-CUT" OPTIMIZE: NO 0, else 1
    int32_t opt_aircut;            // "OPT-AIRCUT" ESCAPE: NO 0, ESCAPE 1, MAXOPTF 2, else 3
    int32_t cut_data;              // "CUT-DATA" NO: NO 0, YES 1, BINARY 3, else 2
    int32_t cut_data_name_mode;    // "CUT-DATA NAME MODE" FIXED: AUTO 1, else 0
    char cut_data_suffix_txt[SETTINGS_SUFFIX_SIZE];  // "CUT-DATA SUFFIX(TXT)" "TXT"
    char cut_data_suffix_bin[SETTINGS_SUFFIX_SIZE];  // "CUT-DATA SUFFIX(BIN)" "BIN"
    int32_t opt_nc;                // "OPT-NC" OPEN: NO 0, YES 1, else 2
    int32_t opt_nc_name_mode;      // "OPT-NC NAME MODE" FIXED: AUTO 1, else 0
    char opt_nc_suffix[SETTINGS_SUFFIX_SIZE];        // "OPT-NC SUFFIX" "ONC"
    double v_approach;             // "V-APPROACH": read, then always 0
    double escape_width;           // "ESCAPE-WIDTH" 0.0
    double escape_height;          // "ESCAPE-HEIGHT" 3.0

    // [ExecEditor] (the commands are in g_editor_paths)
    int32_t select_open;           // "SELECT OPEN" NO: YES 1, else 0
    int32_t close_end;             // "CLOSE END" NO: YES 1, else 0

    // [Define] display and drawing
    double light_vector[3];        // "LIGHT VECTOR" (0.0,0.0,1.0), normalised
    double light_angles[2];        //   first and second light angle, degrees (0, 0)
    int32_t optimize_drawing;      // "OPTIMIZE DRAWING" YES: YES 1, else 0
    int32_t skip_block;            // "SKIP BLOCK" 5
    int32_t skip_view;             // "SKIP VIEW" 5
    int32_t real_rotation;         // "REAL ROTATION" NO: YES 1, else 0
    int32_t real_rapid;            // "REAL RAPID" NO: YES 1, else 0
    int32_t mesh_mode;             // "MESH MODE" NO: YES 1, else 0
    int32_t display_guidance;      // "DISPLAY GUIDANCE" DETAIL: NO 0, YES 1, else 2
    int32_t target_area;           // "TARGET AREA" NO: NO 0, else 1 with the box
    double target_box[6];          //   its six numbers
    int32_t color_mode;            // "COLOR MODE": always 0
    int32_t top_path_color_mode;   // "TOP-PATH COLOR MODE" SPECIFIED: PEN 0, else 1
    int32_t tool_top_color_mode;   // "TOOL-TOP COLOR MODE" SPECIFIED: PEN 0, else 1
    int32_t tool_display;          // "TOOL DISPLAY" ON: OFF 0, PERS 2, else 1
    int32_t machine_display;       // "MACHINE DISPLAY" ON: OFF 0, PERS 2, else 1
    int32_t work_display;          // "WORK DISPLAY" ON: OFF 0, PERS by WORK ALPHA, else 1
    int32_t base_display;          // "BASE DISPLAY" OFF: ON 1, PERS by BASE ALPHA, else 0
    int32_t rotation_center_display; // "ROTATION CENTER DISPLAY" OFF: ON 1, else 0
    int32_t construction_point;    // "CONSTRUCTION POINT" OFF: ON 1, else 0
    int32_t basic_axis;            // "BASIC AXIS" YES: NO 0, ON 1, OFF 0, else 1
    char progress_name[SETTINGS_PROGRESS_NAME_SIZE];  // "PROGRESS NAME" empty
    int32_t sound;                 // "SOUND" OFF: OFF 0, else 1
    int32_t ignore_g00;            // "IGNORE G00" NO: YES 1, else 0
    int32_t view_center;           // "VIEW CENTER" AUTO: AUTO 0, else 1 with the point
    double view_center_point[3];   //   its three numbers
    int32_t full_view;             // "FULL VIEW" ALL: WORK 1, else 0
    int32_t opengl_buffer;         // "OPENGL BUFFER" DOUBLE: NOT SPECIFIED 1, else 2
    int32_t ime_version;           // "IME VERSION" NEW: OLD 0, else 1
    double tool_dialog_zoom_rate;  // "TOOL DIALOG ZOOM RATE" 2.0: MAX 9999.0
    double view_azimuth_start;     // "ANGLE-A" 315.0 (also g_view_azimuth)
    double view_tilt_start;        // "ANGLE-B" 45.0 (also g_view_tilt)
    double expand_rate;            // "EXPAND RATE" 5.0

    // [Define] work, control point and pitch
    float work_margin[3];          // "WORK MARGIN(X)", "(Y)", "(Z)" 0.0
    int32_t control_point_machine; // "CONTROL POINT" holds M or m: machine coordinates
                                   //   (its five numbers go to g_prog_pos, default 0,0,200,0,0)
    int32_t new_control_point_d;   // "NEW CONTROL POINTD" CURRENT: BOX-TOP 0, CURRENT 1, SPECIFY 2, else 0
    int32_t new_control_point;     // "NEW CONTROL POINT" BOX-TOP: as above
    double specified_point_d[3];   // "SPECIFIED POINTD" (0.0,0.0,100.0)
    double specified_point[3];     // "SPECIFIED POINT" (0.0,0.0,100.0)
    double min_work_pitch;         // "MINIMUM PITCH(WORK)" 0.01
    int32_t work_pitch_auto;       // "PITCH(WORK)" AUTO: 1 with a target point count
    int32_t work_pitch_auto_count; //   the count behind AUTO (20000 when 0)
    double work_pitch_start;       //   the start copy of g_work_pitch
    int32_t move_pitch_auto;       // "PITCH(MOVE)" AUTO: 1 with a factor of the work pitch
    double move_pitch_factor;      //   the number behind AUTO (1.0 when 0)
    int32_t check_mac;             // "CHECK MAC" NO: YES 1, else 0
    int32_t check_matrix;          // "CHECK MATRIX" NO: YES 1, else 0
    char stl_matrix[SETTINGS_STL_MATRIX_SIZE];  // "STL MATRIX" empty

    // [Define] run, keys and difference
    int32_t thread_count;          // "MULTI THREAD" YES: NO/OFF 1, ON/YES processors, else the number
    int32_t volume_unit;           // "VOLUME UNIT" mm3: m3 1, else 0
    double offset_value;           // "OFFSET VALUE" 5.0
    int32_t stop_key;              // "STOP KEY" CTRL: SPACE 32, PAUSE 19, else 17
    int32_t abort_key;             // "ESCAPE KEY" ESC: BREAK 3, PAUSE 19, else 27
    int32_t difference_area;       // "DIFFERENCE AREA" PLUS: MINUS -1, else 1
    double difference_margin;      // "DIFFERENCE MARGIN" 0.1
    double difference_margin_start;//   its start copy
    int32_t difference_pen_on;     // "DIFFERENCE COLOR" PENKI: PENn sets 1 ...
    int32_t difference_pen;        //   ... and the pen n (1..15, else 1)
    int32_t difference_recolor;    // "DIFFERENCE KEEP SAME COLOR" NO: YES 0, else 1
    double difference_offset;      // "DIFFERENCE OFFSET" 0.0
    int32_t difference_target_on;  // "DIFFERENCE TARGET" NO: PENn sets 1 ...
    int32_t difference_target_pen; //   ... and the pen n (1..15, else 1)

    // [Video]
    int32_t video_name_mode;       // "NAME MODE" FIXED: AUTO 1 (named after the NC file), else 0
    int32_t video_lap_dialog;      // "LAP DIALOG" NO: YES 1, else 0

    // [Mouse]
    int32_t move_switch;           // "MOVE SWITCH": RBUTTONDOWN 1, RBUTTONCLICK 0
    int32_t wheel_zoom;            // "WHEEL ZOOM" NO: REVERSE 1, else 0

    // [Save] (integers)
    int32_t save_display;          // "DISPLAY" 1: the window placement is saved
    int32_t save_work_color;       // "WORK COLOR" 1
    int32_t save_tool_color;       // "TOOL COLOR" 1
    int32_t save_machine_color;    // "MACHINE COLOR" 1
    int32_t save_line_color;       // "LINE COLOR" 1 (non-zero saves)
    int32_t save_background;       // "BACKGROUND" 1
    int32_t window_x;              // "X" -1
    int32_t window_y;              // "Y" -1
    int32_t window_height;         // "HEIGHT" -1
    int32_t window_wide;           // "WIDE" -1
    int32_t window_screens;        // "SCREENS" 0
    int32_t window_show;           // "SHOW" 1
    // "VIEW_P" and "VIEW_T" go to g_cmd_menu_shown and g_tool_pane_shown (shell).

    // Choices of the window resize and move dialog, kept for the process only (no key).
    int32_t panes_follow_resize;   // the docked panes move when the main window is resized, 1
    int32_t panes_follow_move;     // ... when it is moved, 1
};
extern Settings g_settings;

// Reading and writing the settings file.
// Reads the settings file once at start-up (see the file comment). Never fails: a
// missing file, section or key, or a value that cannot be read, gives the default.
void ini_read_settings();
// A settings, colour or definition file that was named and could not be read when
// ini_read_settings and the definition readers last ran: the name as the command line or the
// settings gave it, every place it was looked for, in the order they were tried, and whether the
// name found is no regular file (a FIFO, a device), which is never opened. A settings file counts
// only when the command line named it or the one found is no regular file; a missing
// "velmor.ini" gives the defaults.
enum UnreadKind { UNREAD_SETTINGS, UNREAD_COLOURS, UNREAD_TOOLS, UNREAD_CONTROLLER, UNREAD_MACHINE };
struct UnreadFile {
    UnreadKind kind;
    std::string given;
    std::vector<std::string> places;
    bool not_regular = false;
};
std::vector<UnreadFile> ini_unread_files();
// Set by the plug-in manager while an editor plug-in is loaded: the settings reader hands it
// copies of the "EXEC_PROGRAM" and "EXEC_OPTION" texts (the plug-in then takes the editor
// command).
extern void (*g_ini_editor_exec_hook)(char* program, char* option);
// Sets every value of this header (and of g_colors) to its default; ini_read_settings
// starts with it. Leaves the paths the command line set and the two pitches alone.
void ini_set_defaults();
