// The open, save and NC file dialogs on the toolkit's file dialog. The work-coordinate check box
// and the OK text of the basic-model choice are added through the dialog's customize hook.
#include "gui/dlg_file.h"

#include "defs/settings.h"
#include "ext/plugin_state.h"
#include "ext/script_state.h"
#include "gui/dlg.h"
#include "gui/dlg_common.h"
#include "gui/gui_frame.h"
#include "models/place.h"
#include "plat/enc.h"
#include "plat/path.h"
#include "plat/ui.h"
#include "shell/cmd_state.h"
#include "defs/lang.h"

#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

int g_basic_model_pick = 0;

namespace {

// The filter chosen last, counted from 0: the work and basic-model kinds of the open dialog,
// each save kind, the NC dialog.
int s_open_work_index = 3;
int s_open_basic_index = 0;
int s_save_index[4] = {0, 0, 0, 0};
int s_nc_index = 0;
// The state of the open dialog's work-coordinate box when it was last shown.
int s_open_coord_state = 0;

std::string tr(const char* english, const char* japanese)
{
    return g_english_ui ? english : japanese;
}

// The plug-in's own texts are cp932.
std::string from_cp932(const char* text)
{
    return enc_to_utf8(text);
}

// "*.ZEV" as a pattern the disk's names of any case match.
std::string case_blind(const std::string& token)
{
    if (token == "*.*")
        return "*";
    std::string out;
    for (char c : token) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            const char lower = char(c | 0x20), upper = char(c & ~0x20);
            out += '[';
            out += lower;
            out += upper;
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

// The toolkit cannot rename the native dialog's OK button; the GTK functions that can are looked
// up in the process, which the toolkit has loaded them into.
void set_ok_label(wxFileDialog* dialog, const char* english, const char* japanese)
{
    using WidgetFn = void* (*)(void* dialog, int response);
    using LabelFn = void (*)(void* button, const char* label);
    auto widget_for = reinterpret_cast<WidgetFn>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_widget_for_response"));
    auto set_label = reinterpret_cast<LabelFn>(dlsym(RTLD_DEFAULT, "gtk_button_set_label"));
    if (!widget_for || !set_label || !dialog->GetHandle())
        return;
    const int accept = -3;
    if (void* button = widget_for(dialog->GetHandle(), accept))
        set_label(button, g_english_ui ? english : japanese);
}

// What the dialog adds to the toolkit's dialog: the work-coordinate box over *state (kept while
// the dialog is open), and the basic-model OK text.
class Extras : public wxFileDialogCustomizeHook {
public:
    Extras(wxFileDialog* dialog, int* state, std::string label, bool basic_ok)
        : m_dialog(dialog), m_state(state), m_label(std::move(label)), m_basic_ok(basic_ok)
    {
    }
    void AddCustomControls(wxFileDialogCustomize& customizer) override
    {
        if (m_state) {
            wxFileDialogCheckBox* box = customizer.AddCheckBox(wxString::FromUTF8(m_label));
            box->SetValue(*m_state != 0);
            int* state = m_state;
            box->Bind(wxEVT_CHECKBOX, [state, box](wxCommandEvent&) {
                *state = !*state;
                box->SetValue(*state != 0);
            });
        }
        if (m_basic_ok)
            set_ok_label(m_dialog, "_OK", "これを基準に");
    }

private:
    wxFileDialog* m_dialog;
    int* m_state;
    std::string m_label;
    bool m_basic_ok;
};

struct Request {
    long style;
    std::string title;
    std::vector<DlgFilter> filters;
    int index;
    const char* folder;       // cp932
    std::string name;         // cp932: the file name the dialog starts with
    int* check_state;         // the work-coordinate box, null without one
    std::string check_label;
    bool basic_ok;
};

struct Answer {
    std::string path;         // cp932
    int index = 0;
};

// A path that fits the program's names; one that does not is said, with the reason in the text
// as well as in the caption, which a window manager may shorten.
bool fits(const std::string& path)
{
    if (path.size() < DLG_PATH_SIZE)
        return true;
    ui_alarm_box(path.c_str(), g_english_ui ? "The file name is too long." : enc_sjis("ファイル名が長すぎます"));
    return false;
}

// Shows the dialog: 1 with the answer when a file was chosen.
int run(wxWindow* owner, const Request& r, Answer* out)
{
    // The toolkit would append the first filter's pattern to a proposed name without an
    // extension ("stockA.[zZ][eE][vV]"): the save dialog takes its name once it is made.
    const bool save = (r.style & wxFD_SAVE) != 0;
    const wxString name = wxString::FromUTF8(enc_to_utf8(r.name.c_str()));
    wxFileDialog dialog(owner ? owner : gui_dialog_owner(), wxString::FromUTF8(r.title),
                        wxString::FromUTF8(enc_to_utf8(r.folder)), save ? wxString() : name,
                        wxString::FromUTF8(dlg_wildcard(r.filters)), r.style);
    if (r.index >= 0 && r.index < int(r.filters.size()))
        dialog.SetFilterIndex(r.index);
    if (save && !name.empty())
        dialog.SetFilename(name);
    Extras extras(&dialog, r.check_state, r.check_label, r.basic_ok);
    if (r.check_state || r.basic_ok)
        dialog.SetCustomizeHook(extras);
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    std::string chosen = dialog.GetPath().utf8_string();
    std::string cp932;
    if (enc_utf8_to_sjis(chosen.c_str(), &cp932))
        chosen = cp932;
    if (chosen.empty() || !fits(chosen))
        return 0;
    out->path = chosen;
    out->index = dialog.GetFilterIndex();
    return 1;
}

void take_answer(const Answer& a, char folder[DLG_PATH_SIZE], char name[DLG_PATH_SIZE])
{
    std::snprintf(name, DLG_PATH_SIZE, "%s", a.path.c_str());
    ui_trim_path(name, folder);
}

// The name without its folder.
std::string file_title(const char* path)
{
    const char* sep = plat_last_separator(path);
    return sep ? sep + 1 : path;
}

// The file a save to path replaces: one that the writer's lookup finds under that name.
bool save_replaces(const std::string& path)
{
    std::string disk;
    std::error_code ec;
    return plat_resolve_for_write(path.c_str(), &disk) &&
           std::filesystem::exists(std::filesystem::symlink_status(disk, ec));
}

// The question before a save replaces a file, with the name and its folder in the text; the
// caption is the save dialog's title. True for Yes.
bool replace_confirmed(const std::string& path, const std::string& title)
{
    char folder[DLG_PATH_SIZE];
    ui_trim_path(path.c_str(), folder);
    const std::string name = file_title(path.c_str());
    const char* form = enc_sjis(g_english_ui
                                    ? "A file named “%s” already exists.  Do you want to replace it?\n\n"
                                      "The file already exists in “%s”.  Replacing it will overwrite its contents."
                                    : "“%s”はすでに存在します。上書きしますか?\n\n"
                                      "“%s”にファイルがすでに存在します。すべての内容を上書きします。");
    std::string text(std::strlen(form) + name.size() + std::strlen(folder) + 1, '\0');
    text.resize(std::snprintf(text.data(), text.size(), form, name.c_str(), folder));
    std::string caption = title;
    enc_utf8_to_sjis(title.c_str(), &caption);
    return ui_ask_yes_no(text.c_str(), caption.c_str()) == 1;
}

// The suffix of a name's file title from its last '.', empty without one.
std::string suffix_of(const char* path)
{
    const std::string title = file_title(path);
    const size_t dot = title.rfind('.');
    return dot == std::string::npos ? std::string() : title.substr(dot);
}

const char* open_check_label()
{
    return g_english_ui ? "Workpiece Coordinate" : "ワーク座標系で処理";
}

}  // namespace

std::vector<DlgFilter> dlg_open_filters(int kind, std::string* title, int* first)
{
    *first = 0;
    switch (kind) {
    case DLG_OPEN_TTL:
        *title = tr("TTL", "工具設定ファイル");
        return {{tr("TTL(*.TTL)", "工具設定ﾌｧｲﾙ(*.TTL)"), "*.TTL"}};
    case DLG_OPEN_CTL:
        *title = tr("CTL", "コントローラ定義ファイル");
        return {{tr("CTL(*.CTL)", "ｺﾝﾄﾛ-ﾗ定義ﾌｧｲﾙ(*.CTL)"), "*.CTL"}};
    case DLG_OPEN_WORK:
        *title = tr("Work", "被切削材定義ファイル");
        *first = s_open_work_index;
        return {{tr("ZEV(*.ZEV)", "ZEVﾌｧｲﾙ(*.ZEV)"), "*.ZEV"},
                {tr("DMF(*.DMF)", "DMFﾌｧｲﾙ(*.DMF)"), "*.DMF"},
                {tr("STL Format(*.STL)", "STLﾌｫｰﾏｯﾄ(*.STL)"), "*.STL"},
                {tr("Work(*.ZEV;*.DMF;*.STL)", "形状ﾌｧｲﾙ(*.ZEV;*.DMF;*.STL)"), "*.ZEV;*.DMF;*.STL"}};
    case DLG_OPEN_NC_DATA:
        *title = "";
        return {{tr("NC-data(*.NC)", "出力NCﾃﾞ-ﾀﾌｧｲﾙ(*.NC)"), "*.NC"}};
    case DLG_OPEN_MTL:
        *title = tr("MTL", "機械定義ファイル");
        return {{tr("MTL(*.MTL)", "機械定義ﾌｧｲﾙ(*.MTL)"), "*.MTL"}};
    case DLG_OPEN_BASIC:
        *title = tr("Basic Model", "基準形状ファイル");
        *first = s_open_basic_index;
        return {{tr("STL Format(*.STL)", "STLﾌｫｰﾏｯﾄ(*.STL)"), "*.STL"}};
    case DLG_OPEN_VICE:
        *title = tr("VICE", "VICE形状定義ファイル");
        return {{tr("VICE(*.STL)", "VICE形状定義ﾌｧｲﾙ(*.STL)"), "*.STL"}};
    default:
        *title = "";
        return {};
    }
}

std::vector<DlgFilter> dlg_save_filters(int kind, std::string* title, int* first)
{
    *first = kind >= 1 && kind <= 3 ? s_save_index[kind] : 0;
    switch (kind) {
    case DLG_SAVE_WORK: {
        *title = tr("Save Work", "形状データを保存");
        std::vector<DlgFilter> f = {
            {tr("ZEV(*.ZEV)", "被切削材定義ﾌｧｲﾙ(*.ZEV)"), "*.ZEV"},
            {tr("STL Format/Text(*.STL)", "STLﾌｫｰﾏｯﾄ/ﾃｷｽﾄ(*.STL)"), "*.STL"},
            {tr("STL Format/Binary/Intel(*.STL)", "STLﾌｫｰﾏｯﾄ/ﾊﾞｲﾅﾘ/ｲﾝﾃﾙ系(*.STL)"), "*.STL"},
            {tr("STL Format/Binary/Motlora(*.STL)", "STLﾌｫｰﾏｯﾄ/ﾊﾞｲﾅﾘ/ﾓﾄﾛｰﾗ系(*.STL)"), "*.STL"}};
        // The saver plug-ins follow as filters 5 on, so that choosing one saves through it.
        void* modules[PLUGIN_SLOTS];
        const char* suffixes[PLUGIN_SLOTS];
        const char* names[PLUGIN_SLOTS];
        for (int i = 0; i < PLUGIN_SLOTS; i++) {
            modules[i] = g_plugin_save[i].handle;
            suffixes[i] = g_plugin_save[i].suffix;
            names[i] = g_plugin_save[i].name;
        }
        return dlg_build_nc_filter(f, PLUGIN_SLOTS, modules, suffixes, names);
    }
    case DLG_SAVE_NC_DATA:
        *title = tr("Save NC-data", "NCデータを保存");
        return {{tr("NC-data File(*.NC)", "出力NCﾃﾞ-ﾀﾌｧｲﾙ(*.NC)"), "*.NC"}};
    case DLG_SAVE_IMAGE:
        *title = tr("Save Image", "画像保存");
        return {{tr("Image File(*.PNG)", "画像ﾌｧｲﾙ(*.PNG)"), "*.PNG"}};
    default:
        *title = "";
        return {};
    }
}

std::vector<DlgFilter> dlg_nc_filters(const char* user_pattern, std::string* title, int* first)
{
    *title = tr("NC DATA FILE", "NCデータファイル");
    *first = s_nc_index;
    const std::string pattern = from_cp932(user_pattern ? user_pattern : "");
    std::vector<DlgFilter> base = {
        {tr("user specified files", "ユーザー指定") + "(" + pattern + ")", pattern},
        {tr("NC-File(*.NC)", "NCファイル(*.NC)"), "*.NC"},
        {tr("All(*.*)", "すべてのﾌｧｲﾙ(*.*)"), "*.*"}};
    void* modules[PLUGIN_SLOTS];
    const char* suffixes[PLUGIN_SLOTS];
    const char* names[PLUGIN_SLOTS];
    for (int i = 0; i < PLUGIN_SLOTS; i++) {
        modules[i] = g_plugin_read[i].handle;
        suffixes[i] = g_plugin_read[i].suffix;
        names[i] = g_plugin_read[i].name;
    }
    return dlg_build_nc_filter(base, PLUGIN_SLOTS, modules, suffixes, names);
}

std::vector<DlgFilter> dlg_build_nc_filter(const std::vector<DlgFilter>& base, int slots,
                                           void* const* modules, const char* const* suffixes,
                                           const char* const* names)
{
    std::vector<DlgFilter> out = base;
    for (int i = 0; i < slots; i++) {
        if (!modules[i])
            continue;
        const std::string list = suffixes[i];
        std::string pattern;
        if (list.find(';') != std::string::npos) {
            for (char c : list) {
                if (c == '.')
                    pattern += '*';
                pattern += c;
            }
        } else {
            pattern = "*" + list;
        }
        out.push_back({from_cp932(names[i]), pattern});
    }
    return out;
}

std::string dlg_wildcard(const std::vector<DlgFilter>& filters)
{
    std::string out;
    for (const DlgFilter& f : filters) {
        std::string patterns;
        size_t start = 0;
        while (start <= f.pattern.size()) {
            const size_t end = f.pattern.find(';', start);
            const std::string token =
                f.pattern.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!token.empty())
                patterns += (patterns.empty() ? "" : ";") + case_blind(token);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        out += (out.empty() ? "" : "|") + f.label + "|" + patterns;
    }
    return out;
}

void ui_trim_path(const char* path, char* out)
{
    const char* sep = plat_last_separator(path);
    const size_t n = sep ? size_t(sep - path) : 0;
    std::memmove(out, path, n);
    out[n] = 0;
}

int dlg_open_file(wxWindow* owner, int kind, char folder[DLG_PATH_SIZE], char name[DLG_PATH_SIZE])
{
    Request r{};
    r.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    r.filters = dlg_open_filters(kind, &r.title, &r.index);
    r.folder = folder;
    if (kind == DLG_OPEN_BASIC && g_auto_path_given)
        r.name = file_title(name);
    // The basic model is read in work or machine coordinates only where they differ.
    if (kind == DLG_OPEN_BASIC && dlg_coordinates_differ()) {
        s_open_coord_state = g_work_coord_mode;
        r.check_state = &s_open_coord_state;
        r.check_label = open_check_label();
        r.basic_ok = true;
    } else if (g_basic_model_pick == 1) {
        r.basic_ok = true;
    }
    Answer a;
    if (!run(owner, r, &a))
        return 0;
    take_answer(a, folder, name);
    if (kind == DLG_OPEN_WORK) {
        s_open_work_index = a.index;
        g_load_kind = a.index + 1;
        g_dlg_load_filter = a.index + 1;
    } else if (kind == DLG_OPEN_BASIC) {
        s_open_basic_index = a.index;
        g_work_coord_mode = s_open_coord_state;
    }
    return 1;
}

std::string dlg_save_name(const char* chosen, const std::string& pattern, const char* like)
{
    if (std::strchr(file_title(chosen).c_str(), '.'))
        return chosen;
    std::string suffix = pattern.substr(0, pattern.find(';'));
    if (!suffix.empty() && suffix[0] == '*')
        suffix.erase(0, 1);
    if (suffix.find_first_of("*?[") != std::string::npos)
        return chosen;
    const std::string kept = like ? suffix_of(like) : std::string();
    if (!kept.empty() && enc_stricmp(kept.c_str(), suffix.c_str()) == 0) {
        suffix = kept;
    } else if (!kept.empty() && std::none_of(kept.begin(), kept.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        for (char& c : suffix)
            if (c >= 'A' && c <= 'Z')
                c = char(c | 0x20);
    }
    return std::string(chosen) + suffix;
}

int dlg_save_file(wxWindow* owner, int kind, char folder[DLG_PATH_SIZE], char name[DLG_PATH_SIZE],
                  const char* suffix_like)
{
    // The toolkit's own question about a file that exists would see the name as typed, before
    // the suffix is added: the question is asked here, about the file the save writes.
    Request r{};
    r.style = wxFD_SAVE;
    r.filters = dlg_save_filters(kind, &r.title, &r.index);
    std::string at = folder;
    r.name = file_title(name);
    int state = g_settings.export_coordinate;
    r.check_state = &state;
    r.check_label = g_english_ui ? "Workpiece Coordinate"
                                 : "保存時はワーク座標系で処理(Ver2.39よりZEVも対象)";
    Answer a;
    for (;;) {
        r.folder = at.c_str();
        if (!run(owner, r, &a))
            return 0;
        const std::string typed = file_title(a.path.c_str());
        const bool listed = a.index >= 0 && a.index < int(r.filters.size());
        a.path = dlg_save_name(a.path.c_str(), listed ? r.filters[a.index].pattern : "", suffix_like);
        if (!fits(a.path))
            return 0;
        if (!save_replaces(a.path) || replace_confirmed(a.path, r.title))
            break;
        // No: the dialog again, where the person was, on the name as typed and the filter chosen.
        char chosen[DLG_PATH_SIZE];
        ui_trim_path(a.path.c_str(), chosen);
        at = chosen;
        r.name = typed;
        r.index = a.index;
    }
    g_settings.export_coordinate = state;
    take_answer(a, folder, name);
    g_save_filter_index = a.index + 1;
    if (kind >= 1 && kind <= 3)
        s_save_index[kind] = a.index;
    return 1;
}

int dlg_open_nc_file(wxWindow* owner, char folder[DLG_PATH_SIZE], char name[DLG_PATH_SIZE])
{
    Request r{};
    r.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    r.filters = dlg_nc_filters(name, &r.title, &r.index);
    r.folder = folder;
    Answer a;
    if (!run(owner, r, &a))
        return 0;
    take_answer(a, folder, name);
    s_nc_index = a.index;
    return 1;
}
