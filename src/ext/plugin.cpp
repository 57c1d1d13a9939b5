/*
 * Finds the plug-in modules on disk, resolves their entries by name and hands them to the program
 * through the g_plugin_ globals and a few hooks. A KindSpec describes each kind, load_kind turns
 * it into handles and raw addresses, and plugin_load_all moves these into typed structures or, for
 * the generic kinds, into entry arrays. The calls belong in the order load, init, free, unload:
 * init drops modules that decline, free runs the modules' own clean-up while their code is still
 * mapped, and unload closes the handles without that clean-up.
 */
#include "ext/plugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "defs/ini_values.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/settings.h"
#include "ext/nccom.h"
#include "ext/plugin_state.h"
#include "ext/reader.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "plat/path.h"
#include "plat/sandbox.h"

char g_plugin_dir[PLUGIN_DIR_SIZE] = "";

namespace {

// MAX_RAW must be at least the length of the longest entry list, since resolve writes one address
// per entry without a check; the reader's list has 14. MAX_GROUPS is used up by the loader kind.
enum { MAX_RAW = 16, MAX_GROUPS = 4 };

// One kind: its module names, its entries in resolution order (the first first_count of
// them are the candidates for the first look-up) and the groups of which each kept module
// needs at least one entry (bit i = entry i).
struct KindSpec {
    const char* const* modules;
    int module_count;
    const char* const* entries;
    int entry_count;
    int first_count;
    uint32_t required[MAX_GROUPS];
    // The most modules kept of this kind. It must not exceed PLUGIN_SLOTS, the size of the array
    // load_kind fills.
    int slots;
};

// bit(10) | bit(11) is 0xC00: a group that either entry 10 or entry 11 satisfies.
constexpr uint32_t bit(int i) { return 1u << i; }

const char* const k_read_modules[] = {"vlread", "vlread1", "vlread2", "vlread3"};
// The position in this list is the index into Loaded::raw, which fill_reader and the required
// groups of k_read use as plain numbers. Inserting or moving a name means changing both.
const char* const k_read_entries[] = {
    "VLREADSUFFIX", "VLREADINIT", "VLREADKIND", "VLREADPATHCOLOR", "VLREADTOTALBLOCK",
    "VLREADOPEN", "VLREADTOOL", "VLREADTOOLLEN", "VLREADARBOR", "VLREADSTARTPOINT",
    "VLREADPATH", "VLREADPATHIJK", "VLREADCLOSE", "VLREADFREE"};
const char* const k_sim_modules[] = {"vlsim", "vlsim1", "vlsim2", "vlsim3"};
// In the four generic lists the FREE entry has to stay last, because plugin_free_all finds it as
// the list's size less one: 11 here.
const char* const k_sim_entries[] = {
    "VLSIMMENUITEM", "VLSIMINIT", "VLSIMPARAMETER", "VLSIMPATHTYPE", "VLSIMGETWORK",
    "VLSIMSTART", "VLSIMGETTOOL", "VLSIMGETTOOLLEN", "VLSIMGETARBOR", "VLSIMCUTWORK",
    "VLSIMEND", "VLSIMFREE"};
const char* const k_load_modules[] = {"vlload", "vlload1", "vlload2", "vlload3"};
const char* const k_load_entries[] = {
    "VLLOADSUFFIX", "VLLOADINIT", "VLLOADKIND", "VLLOADPARAMETER", "VLLOADSTARTPOINT",
    "VLLOADGETWORKSIZE", "VLLOADLOADWORK", "VLLOADFREE"};
const char* const k_mod_modules[] = {"vlmod", "vlmod1", "vlmod2", "vlmod3"};
const char* const k_mod_entries[] = {
    "VLMODMENUITEM", "VLMODINIT", "VLMODPARAMETER", "VLMODGETBASICMODEL", "VLMODMODWORK",
    "VLMODFREE"};
const char* const k_save_modules[] = {"vlsave", "vlsave1", "vlsave2", "vlsave3"};
const char* const k_save_entries[] = {
    "VLSAVESUFFIX", "VLSAVEINIT", "VLSAVEKIND", "VLSAVEPARAMETER", "VLSAVEGETBASICMODEL",
    "VLSAVEGETSAVELEVEL", "VLSAVESAVEWORK", "VLSAVEFREE"};
// The NC comment tool module is named "vlnccom" by the plug-in table and "zudivir" by the
// interpreter's side and the menu text; either name is taken, the first one found wins.
const char* const k_nccom_modules[] = {"vlnccom", "zudivir"};
// plugin_load_all takes these by number, so the order here and the raw indices there must agree.
const char* const k_nccom_entries[] = {
    "ZUDIVIRTOOL", "ZUDIVIRTOOLF", "ZUDIVIRINIT", "ZUDIVIRTOOLLEN", "ZUDIVIRTOOLLENF",
    "ZUDIVIRARBOR", "ZUDIVIRARBORF", "ZUDIVIRFREE"};
const char* const k_editor_modules[] = {"vleditor"};
const char* const k_editor_entries[] = {
    "VLEDITORFINDWINDOW", "VLEDITOREXECPROGRAM", "VLEDITOREXECOPTION", "VLEDITORTOP",
    "VLEDITORDOWN", "VLEDITORDOWN2", "VLEDITORJUMP", "VLEDITORJUMP2", "VLEDITOREXIT"};
const char* const k_sync_modules[] = {"vlsync"};
const char* const k_sync_entries[] = {"VLSYNCGET", "VLSYNCPUT", "VLSYNCINIT", "VLSYNCGETNAME",
                                      "VLSYNCFREE"};

// Expands to a list and its length, twice, filling the first four fields of KindSpec. std::size
// needs the arrays themselves, not pointers to them.
#define KIND_LISTS(m, e) m, int(std::size(m)), e, int(std::size(e))
// A reader needs its suffix, its kind and one of the two path entries. The first two groups are
// why suffix_fn and kind are called later without a null test.
const KindSpec k_read{KIND_LISTS(k_read_modules, k_read_entries), 1,
                      {bit(0), bit(2), bit(10) | bit(11)}, PLUGIN_SLOTS};
// Needs the menu text, VLSIMGETWORK and VLSIMCUTWORK, each a group of its own, so all three must
// be present.
const KindSpec k_sim{KIND_LISTS(k_sim_modules, k_sim_entries), 1,
                     {bit(0), bit(4), bit(9)}, PLUGIN_SLOTS};
const KindSpec k_load{KIND_LISTS(k_load_modules, k_load_entries), 1,
                      {bit(0), bit(2), bit(5), bit(6)}, PLUGIN_SLOTS};
const KindSpec k_mod{KIND_LISTS(k_mod_modules, k_mod_entries), 1, {bit(0), bit(4)},
                     PLUGIN_SLOTS};
const KindSpec k_save{KIND_LISTS(k_save_modules, k_save_entries), 1,
                      {bit(0), bit(2), bit(6)}, PLUGIN_SLOTS};
// Two candidates decide the name form, since a module may have only one of ZUDIVIRTOOL and
// ZUDIVIRTOOLF; the single group accepts either.
const KindSpec k_nccom{KIND_LISTS(k_nccom_modules, k_nccom_entries), 2, {bit(0) | bit(1)}, 1};
const KindSpec k_editor{KIND_LISTS(k_editor_modules, k_editor_entries), 1, {bit(0)}, 1};
// As with the comment tool module, either of the first two entries is enough to keep the module.
const KindSpec k_sync{KIND_LISTS(k_sync_modules, k_sync_entries), 2, {bit(0) | bit(1)}, 1};
#undef KIND_LISTS

// Entry indices of the generic kinds that the program calls.
enum {
    ENTRY_FIRST = 0,          // SUFFIX of loaders and savers, MENUITEM of simulation and modifiers
    // Holds for the four generic kinds; the comment tool and sync lists have INIT at index 2 and
    // go through their typed structures instead.
    ENTRY_INIT = 1,
    ENTRY_KIND = 2,           // loaders and savers
    ENTRY_SAVEPARAMETER = 3,  // savers
};

// One kept module before it is handed over. An entry the module lacks is null in raw, and the
// handle passes to the global slot, which closes it later.
struct Loaded {
    void* handle;
    void* raw[MAX_RAW];
};

std::string module_path(const char* name)
{
    // Without a configured directory the modules are looked for in "plugins/" under the program's
    // directory, which has to bring its own trailing slash. A configured one gets a slash if it
    // lacks it: "/opt/p" and "vlsim" give "/opt/p/vlsim.so".
    std::string dir = g_plugin_dir[0] ? g_plugin_dir : plat_program_dir() + "plugins/";
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir + name + ".so";
}

void* entry_address(void* handle, const std::string& prefix, const char* name)
{
    return dlsym(handle, (prefix + name).c_str());
}

// Resolves the kind's entries of one module: the first look-up decides between the plain
// and the "_" form; false when no candidate exists in either form or a required group is
// empty.
bool resolve(void* handle, const KindSpec& k, void* raw[MAX_RAW])
{
    std::string prefix;
    bool found = false;
    // The form found first holds for the whole module: if only "_VLSIMMENUITEM" exists, every
    // other entry is looked up with the underscore too, and one exported without it stays null.
    for (const char* form : {"", "_"}) {
        for (int i = 0; i < k.first_count && !found; i++)
            found = entry_address(handle, form, k.entries[i]) != nullptr;
        if (found) {
            prefix = form;
            break;
        }
    }
    if (!found)
        return false;
    for (int i = 0; i < k.entry_count; i++)
        raw[i] = entry_address(handle, prefix, k.entries[i]);
    // Unused places of the array are 0 and are skipped; otherwise a kind with fewer than
    // MAX_GROUPS groups could never be satisfied.
    for (uint32_t group : k.required) {
        if (!group)
            continue;
        bool any = false;
        for (int i = 0; i < k.entry_count; i++)
            any = any || ((group & bit(i)) && raw[i]);
        if (!any)
            return false;
    }
    return true;
}

// Loads up to k.slots kept modules of one kind, in name order.
int load_kind(const KindSpec& k, Loaded out[PLUGIN_SLOTS])
{
    // kept counts successes, not names tried, so the slots fill without gaps: with "vlsim1"
    // absent, "vlsim2" lands in slot 1.
    int kept = 0;
    for (int m = 0; m < k.module_count && kept < k.slots; m++) {
        const std::string path = module_path(k.modules[m]);
        // An absent module is normal and passes without a log line. While the sandbox is active no
        // module is loaded at all.
        if (plat_sandbox_active() || access(path.c_str(), F_OK) != 0)
            continue;
        // RTLD_NOW makes a module with unresolved symbols fail here and not at some later call.
        // RTLD_LOCAL keeps its symbols out of the lookups of other modules, which may export the
        // same entry names.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // A module that is there but cannot be loaded is worth a line: the user put it there.
            const char* why = dlerror();
            log_entry(why ? why : (path + lang_text(" - cannot be loaded", " - 読み込めません")).c_str());
            continue;
        }
        Loaded l{handle, {}};
        if (!resolve(handle, k, l.raw)) {
            // A module that lacks required entries gives its handle back and uses no slot, so the
            // next name can still have it.
            dlclose(handle);
            continue;
        }
        out[kept++] = l;
    }
    return kept;
}

// The function type comes from the field, and nothing checks it against the module: the field's
// declared signature must be the one the module was built with.
template <class F> void take(F& f, void* p) { f = reinterpret_cast<F>(p); }

void fill_reader(ReaderPlugin& r, const Loaded& l)
{
    // Clearing first drops the suffix, name and colours of a module that held the slot before.
    r = ReaderPlugin{};
    r.handle = l.handle;
    take(r.suffix_fn, l.raw[0]);
    take(r.init, l.raw[1]);
    take(r.kind, l.raw[2]);
    take(r.path_color, l.raw[3]);
    take(r.total_block, l.raw[4]);
    take(r.open, l.raw[5]);
    take(r.tool, l.raw[6]);
    take(r.tool_len, l.raw[7]);
    take(r.arbor, l.raw[8]);
    take(r.start_point, l.raw[9]);
    take(r.path, l.raw[10]);
    take(r.path_ijk, l.raw[11]);
    take(r.close, l.raw[12]);
    take(r.free, l.raw[13]);
}

void load_generic(const KindSpec& k, PluginModule slots[PLUGIN_SLOTS], int32_t* count)
{
    Loaded l[PLUGIN_SLOTS] = {};
    *count = load_kind(k, l);
    for (int i = 0; i < *count; i++) {
        slots[i] = PluginModule{};
        slots[i].handle = l[i].handle;
        // Copies as many bytes as the slot's entry array has, so that array must not be larger
        // than raw, yet must reach the kind's last entry, FREE.
        std::memcpy(slots[i].entry, l[i].raw, sizeof slots[i].entry);
    }
}

// Text from a module: cleared before the call, terminated after it.
template <size_t N, class Call> void fill_text(char (&buf)[N], Call call)
{
    std::memset(buf, 0, N);
    call(buf);
    buf[N - 1] = 0;
}

// Empty slots are passed over, so callers can run through the whole array.
void fill_suffix(PluginModule& m)
{
    if (m.handle && m.entry[ENTRY_FIRST])
        fill_text(m.suffix, [&](char* t) { reinterpret_cast<PluginTextFn>(m.entry[ENTRY_FIRST])(t); });
}

// Takes the handle by reference and clears it, so closing the same slot again does nothing.
void close_handle(void*& handle)
{
    if (handle)
        dlclose(handle);
    handle = nullptr;
}

// INIT of a module: absent counts as accepted; an answer of 0 declines.
bool init_accepts(PluginIntFn init)
{
    if (!init)
        return true;
    // Starts as accepted, so a module that never writes its answer is kept.
    int32_t ok = 1;
    init(&ok);
    return ok != 0;
}

void init_generic(PluginModule slots[PLUGIN_SLOTS], int32_t* count, int name_entry, int english,
                  bool sim_keys)
{
    int shown = 0;
    // Walks all slots and not the count, because a module that declines leaves a gap: if slot 1 of
    // three declines, the count is 2 while the others stay in slots 0 and 2. Later loops must test
    // the handle in the same way.
    for (int i = 0; i < PLUGIN_SLOTS; i++) {
        PluginModule& m = slots[i];
        if (!m.handle)
            continue;
        if (!init_accepts(reinterpret_cast<PluginIntFn>(m.entry[ENTRY_INIT]))) {
            // A module that declines is closed without its FREE being called.
            close_handle(m.handle);
            m = PluginModule{};
            (*count)--;
            continue;
        }
        auto name_fn = reinterpret_cast<PluginNameFn>(m.entry[name_entry]);
        int32_t lang = english ? 1 : 0;
        if (name_fn)
            fill_text(m.name, [&](char* t) { name_fn(&lang, t); });
        // The first two simulation items also name the key that runs them.
        if (sim_keys && shown < 2) {
            // shown counts accepted modules, not slots, so if slot 0 declined, the module in slot
            // 1 is the one labelled F8.
            const char* key = shown == 0 ? (english ? " or F8" : enc_sjis(" or F8キー"))
                                         : (english ? " or F9" : enc_sjis(" or F9キー"));
            const size_t len = std::strlen(m.name);
            // Appends within the space left after the name; a key text that does not fit is cut.
            std::snprintf(m.name + len, sizeof m.name - len, "%s", key);
        }
        shown++;
    }
}

// Needs the handles still open, so it must run before unload_generic. It clears nothing, and a
// second call would run each FREE again.
void free_generic(PluginModule slots[PLUGIN_SLOTS], int free_entry)
{
    for (int i = 0; i < PLUGIN_SLOTS; i++)
        if (slots[i].handle && slots[i].entry[free_entry])
            reinterpret_cast<PluginVoidFn>(slots[i].entry[free_entry])();
}

void unload_generic(PluginModule slots[PLUGIN_SLOTS], int32_t* count)
{
    for (int i = 0; i < PLUGIN_SLOTS; i++) {
        close_handle(slots[i].handle);
        slots[i] = PluginModule{};
    }
    *count = 0;
}

}  // namespace

const char* plugin_nccom_menu_text(int english)
{
    return english ? "Disable zudivir.dll(&N)" : enc_sjis("zudivir.dllの無効化(&N)");
}

// The settings reader's hand-off: the editor plug-in takes the editor command.
static void editor_exec_texts(char* program, char* option)
{
    // Both entries are optional; without one, the caller's text stays as it was. The kind becomes
    // 99 in either case.
    if (g_plugin_editor.exec_program)
        g_plugin_editor.exec_program(program);
    if (g_plugin_editor.exec_option)
        g_plugin_editor.exec_option(option);
    g_editor_kind = 99;
}

void plugin_load_all()
{
    // Closes what an earlier load left, so handles are not lost when the slots are overwritten.
    // The modules' FREE is not called here; plugin_free_all has to come first if they need it.
    plugin_unload_all();
    plugin_read_install();

    // Reused for every kind. load_kind writes only the places it keeps, so l[0] belongs to the
    // current kind only when the count is not 0, which the tests below ensure.
    Loaded l[PLUGIN_SLOTS] = {};
    g_plugin_read_count = load_kind(k_read, l);
    for (int i = 0; i < g_plugin_read_count; i++)
        fill_reader(g_plugin_read[i], l[i]);
    load_generic(k_sim, g_plugin_sim, &g_plugin_sim_count);
    load_generic(k_load, g_plugin_load, &g_plugin_load_count);
    load_generic(k_mod, g_plugin_mod, &g_plugin_mod_count);
    load_generic(k_save, g_plugin_save, &g_plugin_save_count);

    if (load_kind(k_nccom, l)) {
        NcComPlugin& n = g_plugin_nccom;
        n.handle = l[0].handle;
        take(n.tool, l[0].raw[0]);
        take(n.tool_f, l[0].raw[1]);
        take(n.init, l[0].raw[2]);
        take(n.tool_len, l[0].raw[3]);
        take(n.tool_len_f, l[0].raw[4]);
        take(n.arbor, l[0].raw[5]);
        take(n.arbor_f, l[0].raw[6]);
        take(n.free, l[0].raw[7]);
        g_nc_comment_tool_hook = nccom_read_block;
    }
    if (load_kind(k_editor, l)) {
        EditorPlugin& e = g_plugin_editor;
        e.handle = l[0].handle;
        take(e.find_window, l[0].raw[0]);
        take(e.exec_program, l[0].raw[1]);
        take(e.exec_option, l[0].raw[2]);
        take(e.top, l[0].raw[3]);
        take(e.down, l[0].raw[4]);
        take(e.down2, l[0].raw[5]);
        take(e.jump, l[0].raw[6]);
        take(e.jump2, l[0].raw[7]);
        take(e.exit, l[0].raw[8]);
        g_ini_editor_exec_hook = editor_exec_texts;
    }
    if (load_kind(k_sync, l)) {
        SyncPlugin& s = g_plugin_sync;
        s.handle = l[0].handle;
        take(s.get, l[0].raw[0]);
        take(s.put, l[0].raw[1]);
        take(s.init, l[0].raw[2]);
        take(s.get_name, l[0].raw[3]);
        take(s.free, l[0].raw[4]);
        // Null when the module has no VLSYNCGETNAME, as that entry is not required.
        g_vlsync_getname = s.get_name;
    }

    for (ReaderPlugin& r : g_plugin_read) {
        if (!r.handle)
            continue;
        // The suffix lists are fetched at load, before INIT, so files can be matched to a reader
        // without waiting for plugin_init_all.
        fill_text(r.suffix, [&](char* t) { r.suffix_fn(t); });
        if (r.path_color)
            r.path_color(&r.path_color_flag, &r.path_colors[0][0]);
    }
    for (PluginModule& m : g_plugin_load)
        fill_suffix(m);
    for (PluginModule& m : g_plugin_save)
        fill_suffix(m);
}

// Runs once the modules are loaded: each INIT may decline, and those that stay give their display
// name in the chosen language. Loaders and savers are named by their KIND entry, simulations and
// modifiers by MENUITEM.
void plugin_init_all(int english)
{
    int32_t lang = english ? 1 : 0;
    for (ReaderPlugin& r : g_plugin_read) {
        if (!r.handle)
            continue;
        if (!init_accepts(r.init)) {
            close_handle(r.handle);
            r = ReaderPlugin{};
            g_plugin_read_count--;
            continue;
        }
        fill_text(r.name, [&](char* t) { r.kind(&lang, t); });
    }
    init_generic(g_plugin_load, &g_plugin_load_count, ENTRY_KIND, english, false);
    init_generic(g_plugin_save, &g_plugin_save_count, ENTRY_KIND, english, false);
    init_generic(g_plugin_sim, &g_plugin_sim_count, ENTRY_FIRST, english, true);
    init_generic(g_plugin_mod, &g_plugin_mod_count, ENTRY_FIRST, english, false);
    // The block hook stays installed after a refusal; the cleared handle makes read_tools return
    // at once.
    if (g_plugin_nccom.handle && !init_accepts(g_plugin_nccom.init)) {
        close_handle(g_plugin_nccom.handle);
        g_plugin_nccom = NcComPlugin{};
    }
    if (g_plugin_sync.handle && !init_accepts(g_plugin_sync.init)) {
        close_handle(g_plugin_sync.handle);
        g_plugin_sync = SyncPlugin{};
        // This pointer leads into the module just closed, so it must not outlive it.
        g_vlsync_getname = nullptr;
    }
}

// The editor module has no FREE entry and is left out. Handles, slots and hooks stay as they are
// until plugin_unload_all.
void plugin_free_all()
{
    for (ReaderPlugin& r : g_plugin_read)
        if (r.handle && r.free)
            r.free();
    free_generic(g_plugin_sim, int(std::size(k_sim_entries)) - 1);
    free_generic(g_plugin_load, int(std::size(k_load_entries)) - 1);
    free_generic(g_plugin_mod, int(std::size(k_mod_entries)) - 1);
    free_generic(g_plugin_save, int(std::size(k_save_entries)) - 1);
    if (g_plugin_nccom.handle && g_plugin_nccom.free)
        g_plugin_nccom.free();
    if (g_plugin_sync.handle && g_plugin_sync.free)
        g_plugin_sync.free();
}

// Works on empty slots too, so it may run before the first load or twice in a row. Hooks are
// cleared along with the modules, so nothing reaches an entry that is no longer mapped.
void plugin_unload_all()
{
    for (ReaderPlugin& r : g_plugin_read) {
        close_handle(r.handle);
        r = ReaderPlugin{};
    }
    g_plugin_read_count = 0;
    unload_generic(g_plugin_sim, &g_plugin_sim_count);
    unload_generic(g_plugin_load, &g_plugin_load_count);
    unload_generic(g_plugin_mod, &g_plugin_mod_count);
    unload_generic(g_plugin_save, &g_plugin_save_count);
    close_handle(g_plugin_nccom.handle);
    g_plugin_nccom = NcComPlugin{};
    g_nc_comment_tool_hook = nullptr;
    close_handle(g_plugin_editor.handle);
    g_plugin_editor = EditorPlugin{};
    g_ini_editor_exec_hook = nullptr;
    close_handle(g_plugin_sync.handle);
    g_plugin_sync = SyncPlugin{};
    g_vlsync_getname = nullptr;
}

// Drops only the editor module. With its hook gone, the option is read from the ini file again,
// with "%1" as the default.
void plugin_reset_editor()
{
    close_handle(g_plugin_editor.handle);
    g_plugin_editor = EditorPlugin{};
    g_ini_editor_exec_hook = nullptr;
    ini_text_to("ExecEditor", "EXEC_OPTION", "%1", g_editor_paths.option,
                sizeof g_editor_paths.option);
}

// Compares the end of name with each entry of a list separated by semicolons, ignoring case. For
// "part.NC" and "cl;.nc", "cl" fails against "NC", then ".nc" matches the last three characters.
// No dot is demanded: an entry "nc" would also take "sync". The handle serves only to rule out
// empty slots.
int plugin_suffix_match(const void* handle, const char* name, const char* list)
{
    if (!handle || !name || !list)
        return 0;
    const size_t name_len = std::strlen(name);
    const char* p = list;
    while (*p) {
        const char* end = std::strchr(p, ';');
        const size_t len = end ? size_t(end - p) : std::strlen(p);
        // An empty entry (";;") would match every name.
        if (len > 0 && len <= name_len && enc_strnicmp(name + name_len - len, p, len) == 0)
            return 1;
        if (!end)
            break;
        // After a trailing semicolon p stands on the terminator and the loop ends.
        p = end + 1;
    }
    return 0;
}

int32_t plugin_reader_for_path(const char* path)
{
    // The lowest slot wins when several readers claim the same suffix; the result is a slot
    // number, which can be beyond the count once a module has declined.
    for (int i = 0; i < PLUGIN_SLOTS; i++)
        if (plugin_suffix_match(g_plugin_read[i].handle, path, g_plugin_read[i].suffix))
            return i;
    return -1;
}

// i is a slot number and may point at a gap. On false the module was not called and *result is
// untouched; true says only that the call was made.
bool plugin_save_parameter(int i, int32_t* result)
{
    if (i < 0 || i >= PLUGIN_SLOTS || !g_plugin_save[i].handle ||
        !g_plugin_save[i].entry[ENTRY_SAVEPARAMETER])
        return false;
    reinterpret_cast<PluginIntFn>(g_plugin_save[i].entry[ENTRY_SAVEPARAMETER])(result);
    return true;
}
