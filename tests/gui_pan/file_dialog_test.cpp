// The file dialogs: each kind opens with its filters, title and first filter in both languages,
// remembers the filter chosen, shows the work-coordinate box and the basic model's OK text where
// they belong, and the work commands of the menu reach their handlers through them.
#include "defs/ctl.h"
#include "defs/settings.h"
#include "defs/cmdline_state.h"
#include "ext/script_state.h"
#include "gui/dlg_file.h"
#include "models/place.h"
#include "gui/gui_cmd.h"
#include "gui_dlg/driver.h"
#include "gui_dlg/fixture.h"
#include "gui_chooser.h"
#include "gui_env.h"
#include "kin/kin_display.h"
#include "plat/enc.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"
#include "defs/lang.h"
#include "work/work.h"

#include <wx/checkbox.h>
#include <wx/filedlg.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using FileDialogs = DialogTest;

struct Seen {
    std::string title;
    std::string wildcard;
    int index = -1;
    std::string check;     // label of the work-coordinate box, empty without one
    bool checked = false;
    std::string ok;        // the OK button's text
};

wxCheckBox* find_check(wxWindow* w)
{
    for (wxWindow* child : w->GetChildren()) {
        if (auto* c = dynamic_cast<wxCheckBox*>(child))
            return c;
        if (wxCheckBox* c = find_check(child))
            return c;
    }
    return nullptr;
}

std::string ok_label(wxDialog* d)
{
    using WidgetFn = void* (*)(void*, int);
    using LabelFn = const char* (*)(void*);
    auto widget_for = reinterpret_cast<WidgetFn>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_widget_for_response"));
    auto get_label = reinterpret_cast<LabelFn>(dlsym(RTLD_DEFAULT, "gtk_button_get_label"));
    void* button = widget_for && d->GetHandle() ? widget_for(d->GetHandle(), -3) : nullptr;
    const char* text = button && get_label ? get_label(button) : nullptr;
    return text ? text : "";
}

// The toolkit's dialog takes its action once its modal loop runs.
DialogAction when_modal(DialogAction action)
{
    return [action](wxDialog* d) {
        if (d->IsModal()) {
            action(d);
            return;
        }
        DialogAction again = when_modal(action);
        d->CallAfter([d, again] { again(d); });
    };
}

// What the dialog showed, then cancelled.
DialogAction look(Seen* seen)
{
    return when_modal([seen](wxDialog* d) {
        auto* f = dynamic_cast<wxFileDialog*>(d);
        ASSERT_NE(f, nullptr);
        seen->title = f->GetMessage().utf8_string();
        seen->wildcard = f->GetWildcard().utf8_string();
        seen->index = f->GetFilterIndex();
        if (wxCheckBox* c = find_check(f)) {
            seen->check = c->GetLabel().utf8_string();
            seen->checked = c->GetValue();
        }
        seen->ok = ok_label(d);
        press_cancel(d);
    });
}

// Chooses path with the filter index and confirms.
DialogAction choose(const std::string& path, int index)
{
    return when_modal([path, index](wxDialog* d) {
        auto* f = dynamic_cast<wxFileDialog*>(d);
        ASSERT_NE(f, nullptr);
        if (index >= 0)
            f->SetFilterIndex(index);
        f->SetPath(wxString::FromUTF8(path));
        // The toolkit's chooser takes the name when it has read the folder.
        gui_wait_for([&] { return f->GetPath().utf8_string() == path; }, 3000);
        EXPECT_EQ(f->GetPath().utf8_string(), path);
        d->EndModal(wxID_OK);
    });
}

// The toolkit's file dialog passes the modal-dialog hook twice (its own ShowModal and the
// dialog's): the action goes with the first, nothing with the second.
std::vector<DialogAction> file_dialog(DialogAction action)
{
    return {std::move(action), [](wxDialog*) {}};
}

std::string wildcard(std::vector<DlgFilter> filters)
{
    return dlg_wildcard(filters);
}

}  // namespace

TEST(FileDialogFilters, PatternsAreCaseBlindAndPluginsAddTheirSuffixes)
{
    EXPECT_EQ(dlg_wildcard({{"TTL(*.TTL)", "*.TTL"}, {"All(*.*)", "*.*"}}),
              "TTL(*.TTL)|*.[tT][tT][lL]|All(*.*)|*");
    EXPECT_EQ(dlg_wildcard({{"W", "*.ZEV;*.DMF"}}), "W|*.[zZ][eE][vV];*.[dD][mM][fF]");
    int a = 1, c = 3;
    void* modules[3] = {&a, nullptr, &c};
    const char* suffixes[3] = {".ncx;.ncy", ".abc", ".APT"};
    const char* names[3] = {"Reader A", "Absent", "Reader C"};
    const std::vector<DlgFilter> got =
        dlg_build_nc_filter({{"NC-File(*.NC)", "*.NC"}}, 3, modules, suffixes, names);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].label, "Reader A");
    EXPECT_EQ(got[1].pattern, "*.ncx;*.ncy");
    EXPECT_EQ(got[2].label, "Reader C");
    EXPECT_EQ(got[2].pattern, "*.APT");
    char out[64];
    ui_trim_path("/a/b/c.ZEV", out);
    EXPECT_STREQ(out, "/a/b");
    ui_trim_path("c.ZEV", out);
    EXPECT_STREQ(out, "");
}

TEST_F(FileDialogs, EveryKindOpensWithItsFiltersTitleAndFirstFilter)
{
    struct Case {
        int kind;
        const char* title_en;
        const char* title_ja;
        std::vector<DlgFilter> en, ja;
        int first;
    };
    const std::vector<Case> open = {
        {0, "TTL", "工具設定ファイル", {{"TTL(*.TTL)", "*.TTL"}}, {{"工具設定ﾌｧｲﾙ(*.TTL)", "*.TTL"}}, 0},
        {1, "CTL", "コントローラ定義ファイル", {{"CTL(*.CTL)", "*.CTL"}},
         {{"ｺﾝﾄﾛ-ﾗ定義ﾌｧｲﾙ(*.CTL)", "*.CTL"}}, 0},
        {2, "Work", "被切削材定義ファイル",
         {{"ZEV(*.ZEV)", "*.ZEV"}, {"DMF(*.DMF)", "*.DMF"}, {"STL Format(*.STL)", "*.STL"},
          {"Work(*.ZEV;*.DMF;*.STL)", "*.ZEV;*.DMF;*.STL"}},
         {{"ZEVﾌｧｲﾙ(*.ZEV)", "*.ZEV"}, {"DMFﾌｧｲﾙ(*.DMF)", "*.DMF"}, {"STLﾌｫｰﾏｯﾄ(*.STL)", "*.STL"},
          {"形状ﾌｧｲﾙ(*.ZEV;*.DMF;*.STL)", "*.ZEV;*.DMF;*.STL"}},
         3},
        {3, "", "", {{"NC-data(*.NC)", "*.NC"}}, {{"出力NCﾃﾞ-ﾀﾌｧｲﾙ(*.NC)", "*.NC"}}, 0},
        {4, "MTL", "機械定義ファイル", {{"MTL(*.MTL)", "*.MTL"}}, {{"機械定義ﾌｧｲﾙ(*.MTL)", "*.MTL"}}, 0},
        {5, "Basic Model", "基準形状ファイル", {{"STL Format(*.STL)", "*.STL"}},
         {{"STLﾌｫｰﾏｯﾄ(*.STL)", "*.STL"}}, 0},
        {6, "VICE", "VICE形状定義ファイル", {{"VICE(*.STL)", "*.STL"}},
         {{"VICE形状定義ﾌｧｲﾙ(*.STL)", "*.STL"}}, 0},
    };
    const std::vector<Case> save = {
        {1, "Save Work", "形状データを保存",
         {{"ZEV(*.ZEV)", "*.ZEV"}, {"STL Format/Text(*.STL)", "*.STL"},
          {"STL Format/Binary/Intel(*.STL)", "*.STL"}, {"STL Format/Binary/Motlora(*.STL)", "*.STL"}},
         {{"被切削材定義ﾌｧｲﾙ(*.ZEV)", "*.ZEV"}, {"STLﾌｫｰﾏｯﾄ/ﾃｷｽﾄ(*.STL)", "*.STL"},
          {"STLﾌｫｰﾏｯﾄ/ﾊﾞｲﾅﾘ/ｲﾝﾃﾙ系(*.STL)", "*.STL"}, {"STLﾌｫｰﾏｯﾄ/ﾊﾞｲﾅﾘ/ﾓﾄﾛｰﾗ系(*.STL)", "*.STL"}},
         0},
        {2, "Save NC-data", "NCデータを保存", {{"NC-data File(*.NC)", "*.NC"}},
         {{"出力NCﾃﾞ-ﾀﾌｧｲﾙ(*.NC)", "*.NC"}}, 0},
        {3, "Save Image", "画像保存", {{"Image File(*.PNG)", "*.PNG"}}, {{"画像ﾌｧｲﾙ(*.PNG)", "*.PNG"}}, 0},
    };
    char folder[DLG_PATH_SIZE], name[DLG_PATH_SIZE];
    for (int english = 0; english <= 1; english++) {
        g_english_ui = english;
        for (const Case& c : open) {
            Seen seen;
            expect_dialogs(file_dialog(look(&seen)));
            std::snprintf(folder, sizeof folder, "%s", m_dir->path().string().c_str());
            name[0] = 0;
            EXPECT_EQ(dlg_open_file(test_frame(), c.kind, folder, name), 0);
            EXPECT_EQ(seen.title, english ? c.title_en : c.title_ja) << "open " << c.kind;
            EXPECT_EQ(seen.wildcard, wildcard(english ? c.en : c.ja)) << "open " << c.kind;
            EXPECT_EQ(seen.index, c.first) << "open " << c.kind;
            EXPECT_EQ(seen.check, "") << "open " << c.kind;
        }
        for (const Case& c : save) {
            Seen seen;
            expect_dialogs(file_dialog(look(&seen)));
            std::snprintf(name, sizeof name, "part.ZEV");
            EXPECT_EQ(dlg_save_file(test_frame(), c.kind, folder, name), 0);
            EXPECT_STREQ(name, "part.ZEV") << "a cancelled dialog changes nothing";
            EXPECT_EQ(seen.title, english ? c.title_en : c.title_ja) << "save " << c.kind;
            EXPECT_EQ(seen.wildcard, wildcard(english ? c.en : c.ja)) << "save " << c.kind;
            EXPECT_EQ(seen.index, c.first) << "save " << c.kind;
            EXPECT_EQ(seen.check, english ? "Workpiece Coordinate"
                                          : "保存時はワーク座標系で処理(Ver2.39よりZEVも対象)");
        }
        // The NC dialog: the user-specified pattern first, then the base list.
        Seen seen;
        expect_dialogs(file_dialog(look(&seen)));
        std::snprintf(name, sizeof name, "*.NC");
        EXPECT_EQ(dlg_open_nc_file(test_frame(), folder, name), 0);
        EXPECT_EQ(seen.title, english ? "NC DATA FILE" : "NCデータファイル");
        EXPECT_EQ(seen.wildcard,
                  english ? wildcard({{"user specified files(*.NC)", "*.NC"},
                                      {"NC-File(*.NC)", "*.NC"},
                                      {"All(*.*)", "*.*"}})
                          : wildcard({{"ユーザー指定(*.NC)", "*.NC"},
                                      {"NCファイル(*.NC)", "*.NC"},
                                      {"すべてのﾌｧｲﾙ(*.*)", "*.*"}}));
        EXPECT_EQ(seen.index, 0);
    }
}

// The menus' definition and NC items ask through the same dialogs, with their titles and filters.
TEST_F(FileDialogs, DefinitionAndNcMenuItemsOpenTheFileDialogsOfTheirKinds)
{
    g_english_ui = 1;
    std::snprintf(g_settings.nc_file_pattern, sizeof g_settings.nc_file_pattern, "*.NC");
    const struct {
        int id;
        const char* title;
    } items[] = {{ID_LOAD_TTL, "TTL"}, {ID_LOAD_CTL, "CTL"}, {ID_LOAD_MTL, "MTL"},
                 {ID_NC_SELECT, "NC DATA FILE"}};
    for (const auto& item : items) {
        Seen seen;
        expect_dialogs(file_dialog(look(&seen)));
        // Served by the window, and not done: the dialog was cancelled.
        EXPECT_EQ(gui_cmd_run(item.id, 0), GUI_CMD_NOT_DONE);
        EXPECT_EQ(seen.title, item.title) << item.id;
    }
}

TEST_F(FileDialogs, WorkLoadAndSaveTakeTheChosenFilesAndRememberTheFilter)
{
    const double box[6] = {0, 0, -10, 20, 10, 0};
    ASSERT_TRUE(cmd_work_define_box(box));
    const WorkCopy before = copy_work(*current_work());
    std::snprintf(g_dir_zev, sizeof g_dir_zev, "%s", m_dir->path().string().c_str());

    // Save from the menu as binary STL with no suffix typed: the filter's suffix is added.
    expect_dialogs(file_dialog(choose(m_dir->file("saved"), 2)));
    ASSERT_EQ(gui_cmd_run(ID_WORK_SAVE, 0), 1);
    EXPECT_EQ(g_save_filter_index, 3);
    ASSERT_TRUE(std::filesystem::exists(m_dir->file("saved.STL")));
    EXPECT_EQ(std::filesystem::file_size(m_dir->file("saved.STL")) % 50, 34u);  // 84 + 50 n
    // The stock file, then loaded back through the open dialog.
    expect_dialogs(file_dialog(choose(m_dir->file("saved.ZEV"), 0)));
    ASSERT_EQ(gui_cmd_run(ID_WORK_SAVE, 0), 1);
    ASSERT_TRUE(std::filesystem::exists(m_dir->file("saved.ZEV")));
    drop_work();
    expect_dialogs(file_dialog(choose(m_dir->file("saved.ZEV"), 0)));
    ASSERT_EQ(gui_cmd_run(ID_WORK_LOAD, 0), 1);
    ASSERT_NE(current_work(), nullptr);
    expect_same_work(before, copy_work(*current_work()));
    EXPECT_EQ(g_load_kind, 101);
    EXPECT_STREQ(g_work_path, m_dir->file("saved.ZEV").c_str());
    EXPECT_STREQ(g_dir_zev, m_dir->path().string().c_str());

    // The work dialog opens on the filter chosen last, the save dialog too.
    Seen seen;
    expect_dialogs(file_dialog(look(&seen)));
    gui_cmd_run(ID_WORK_LOAD, 0);
    EXPECT_EQ(seen.index, 0);
    expect_dialogs(file_dialog(look(&seen)));
    gui_cmd_run(ID_WORK_SAVE, 0);
    EXPECT_EQ(seen.index, 0);
    // Cancelled: the work stays.
    EXPECT_NE(current_work(), nullptr);
}

// After a stock file was loaded the Save dialog proposes its title without the extension, and
// saving under that name as proposed writes the file it came from, the suffix in its case, once
// the question to replace it is answered Yes.
TEST_F(FileDialogs, SaveProposesTheLoadedTitleWithoutItsExtension)
{
    const double box[6] = {0, 0, -10, 20, 10, 0};
    ASSERT_TRUE(cmd_work_define_box(box));
    ASSERT_EQ(cmd_work_save_as(m_dir->file("stockA.zev").c_str(), 1), CMD_DONE);
    std::snprintf(g_dir_zev, sizeof g_dir_zev, "%s", m_dir->path().string().c_str());
    answer_questions(wxID_YES);
    for (int english = 0; english <= 1; english++) {
        g_english_ui = english;
        drop_work();
        expect_dialogs(file_dialog(choose(m_dir->file("stockA.zev"), 0)));
        ASSERT_EQ(gui_cmd_run(ID_WORK_LOAD, 0), 1);
        // The file changes when the save writes it.
        {
            std::ofstream(m_dir->file("stockA.zev"), std::ios::binary) << "KEEP";
        }
        std::string proposed = "(no dialog)";
        expect_dialogs(file_dialog(when_modal([&proposed](wxDialog* d) {
            // The chooser takes the proposed name once it has read the folder.
            gui_wait_for([d] { return !gui_chooser_name(d).empty(); }, 3000);
            proposed = gui_chooser_name(d);
            d->EndModal(wxID_OK);
        })));
        EXPECT_EQ(gui_cmd_run(ID_WORK_SAVE, 0), 1) << english;
        EXPECT_EQ(proposed, "stockA") << english;
        const auto asked = take_messages();
        ASSERT_EQ(asked.size(), 1u) << english;
        EXPECT_EQ(asked[0].text.find(english ? "A file named “stockA.zev” already exists."
                                             : "“stockA.zev”はすでに存在します。"),
                  0u)
            << asked[0].text;
        EXPECT_GT(std::filesystem::file_size(m_dir->file("stockA.zev")), 100u) << english;
        EXPECT_FALSE(std::filesystem::exists(m_dir->file("stockA.ZEV"))) << english;
    }
    answer_questions(wxID_NO);
}

// The name a save writes: the chosen filter's first suffix is added to a name without one, in
// the case of the suffix of the file the work was read from.
TEST(FileDialogFilters, TheSaveNameTakesTheFiltersSuffixInTheLoadedFilesCase)
{
    const struct {
        const char* chosen;
        const char* pattern;
        const char* like;
        const char* written;
    } cases[] = {
        {"/d/stockA", "*.ZEV", nullptr, "/d/stockA.ZEV"},
        {"/d/stockA", "*.ZEV", "", "/d/stockA.ZEV"},
        {"/d/stockA", "*.ZEV", "/d/stockA.zev", "/d/stockA.zev"},
        {"/d/stockA", "*.ZEV", "/d/stockA.Zev", "/d/stockA.Zev"},
        {"/d/target", "*.STL", "/e/stockA.zev", "/d/target.stl"},
        {"/d/target", "*.STL", "/e/stockA.ZEV", "/d/target.STL"},
        {"/d/target", "*.STL", "/e/stockA.Zev", "/d/target.STL"},
        {"/d/target", "*.STL", "/e/model", "/d/target.STL"},
        {"/d/stockB.zev", "*.STL", "/e/stockA.ZEV", "/d/stockB.zev"},
        {"/d/my.dir/name", "*.ZEV", nullptr, "/d/my.dir/name.ZEV"},
        {"/d/part", "*.abc;*.def", nullptr, "/d/part.abc"},
        {"/d/part", "*", nullptr, "/d/part"},
        {"/d/part", "", nullptr, "/d/part"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dlg_save_name(c.chosen, c.pattern, c.like), c.written) << c.chosen << " " << c.pattern;
}

TEST_F(FileDialogs, BasicModelShowsTheCoordinateBoxOnlyWhereCoordinatesDiffer)
{
    const double box[6] = {0, 0, -10, 20, 10, 0};
    ASSERT_TRUE(cmd_work_define_box(box));
    for (int english = 0; english <= 1; english++) {
        g_english_ui = english;
        Seen seen;
        expect_dialogs(file_dialog(look(&seen)));
        gui_cmd_run(ID_BASIC_MODEL, 0);
        EXPECT_EQ(seen.check, "");
        EXPECT_EQ(seen.ok, english ? "_OK" : "これを基準に");
        // A work offset: the box, ticked as g_work_coord_mode says.
        g_work_offset[0] = 5.0;
        g_work_coord_mode = 1;
        expect_dialogs(file_dialog(look(&seen)));
        gui_cmd_run(ID_BASIC_MODEL, 0);
        EXPECT_EQ(seen.check, english ? "Workpiece Coordinate" : "ワーク座標系で処理");
        EXPECT_TRUE(seen.checked);
        EXPECT_EQ(seen.ok, english ? "_OK" : "これを基準に");
        g_work_offset[0] = 0.0;
        g_work_coord_mode = 0;
    }
    // Other kinds keep the toolkit's own OK text.
    Seen seen;
    expect_dialogs(file_dialog(look(&seen)));
    char folder[DLG_PATH_SIZE] = "", name[DLG_PATH_SIZE] = "";
    dlg_open_file(test_frame(), DLG_OPEN_VICE, folder, name);
    EXPECT_NE(seen.ok, "これを基準に");
}
