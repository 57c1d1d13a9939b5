// The file dialogs of the window: every file the user chooses goes through one of them. The open
// dialog serves definition files, stock files and models (kinds 0-6), the save dialog the work,
// NC data and images (kinds 1-3), the NC dialog NC programs with the file kinds of the loaded
// reader plug-ins. Folders and names are cp932, at most 255 bytes; the toolkit's dialog sees
// them as UTF-8. Filter patterns are the ones below, matched without regard to case (the disk's
// names are case-sensitive, the patterns are not). GUI thread only.
#pragma once

#include <string>
#include <vector>

class wxWindow;

enum { DLG_PATH_SIZE = 256 };

// 1 while the open dialog chooses the basic model: its OK button then reads "これを基準に".
extern int g_basic_model_pick;

// Open kinds.
enum {
    DLG_OPEN_TTL = 0, DLG_OPEN_CTL = 1, DLG_OPEN_WORK = 2, DLG_OPEN_NC_DATA = 3, DLG_OPEN_MTL = 4,
    DLG_OPEN_BASIC = 5, DLG_OPEN_VICE = 6,
};
// Save kinds.
enum { DLG_SAVE_WORK = 1, DLG_SAVE_NC_DATA = 2, DLG_SAVE_IMAGE = 3 };

// A filter entry: its label (UTF-8) and its patterns ("*.ZEV;*.DMF").
struct DlgFilter {
    std::string label;
    std::string pattern;
};

// The open dialog of kind on folder (in: the first folder; out: the chosen file's folder);
// name receives the chosen path. 1 when a file was chosen, 0 when cancelled (nothing changes).
// The work kind keeps the chosen filter (1 ZEV ... 4 all) in g_load_kind; the basic model kind
// shows the work-coordinate box while machine and work coordinates differ and takes its state
// into g_work_coord_mode, and starts on name when a script gave it.
int dlg_open_file(wxWindow* owner, int kind, char folder[DLG_PATH_SIZE], char name[DLG_PATH_SIZE]);
// The save dialog of kind, proposing the file title of name; name receives the path to write:
// the chosen name, with the chosen filter's suffix when it has none (dlg_save_name, its case
// following suffix_like, the file the work was read from, when one is given). A file of that
// name that exists is replaced only when the person answers Yes to the question; No shows the
// dialog again. The work-coordinate box sets "EXPORT COORDINATE"; the chosen filter (counted
// from 1) goes to g_save_filter_index.
int dlg_save_file(wxWindow* owner, int kind, char folder[DLG_PATH_SIZE], char name[DLG_PATH_SIZE],
                  const char* suffix_like = nullptr);
// The name a save writes for a chosen name: as it stands when its file title holds a '.', else
// with the first suffix of the filter's pattern ("*.ZEV" -> ".ZEV", "*.abc;*.def" -> ".abc").
// The suffix keeps the case of like's suffix when it is the same suffix ("stockA.Zev" gives
// ".Zev"), else it is in lower case when like's suffix has no upper-case letter; like null or
// without a suffix leaves the pattern's case.
std::string dlg_save_name(const char* chosen, const std::string& pattern, const char* like);
// The NC dialog: name is the user-specified pattern on entry ("Target_NCfile") and the chosen
// path on return.
int dlg_open_nc_file(wxWindow* owner, char folder[DLG_PATH_SIZE], char name[DLG_PATH_SIZE]);

// The filters, title and first filter (counted from 0) of each dialog, in the current language.
std::vector<DlgFilter> dlg_open_filters(int kind, std::string* title, int* first);
std::vector<DlgFilter> dlg_save_filters(int kind, std::string* title, int* first);
std::vector<DlgFilter> dlg_nc_filters(const char* user_pattern, std::string* title, int* first);
// The reader plug-ins' entries after a base list: each loaded slot's display name with its
// suffixes, "*" put before every "." of a list that holds ";", else "*" and the suffix.
std::vector<DlgFilter> dlg_build_nc_filter(const std::vector<DlgFilter>& base, int slots,
                                           void* const* modules, const char* const* suffixes,
                                           const char* const* names);
// The toolkit's wildcard text of a filter list, with the patterns made case-blind ("*.zev"
// matches "*.ZEV") and "*.*" taken as every name.
std::string dlg_wildcard(const std::vector<DlgFilter>& filters);

// The folder of a path: everything before its last separator (empty when it has none).
void ui_trim_path(const char* path, char* out);
