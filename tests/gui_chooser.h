// The toolkit's file chooser as the window's tests read it: the name typed in a Save dialog.
#pragma once

#include <wx/dialog.h>

#include <dlfcn.h>

#include <string>

// The name in the Save dialog's name box as the toolkit's chooser holds it (UTF-8).
inline std::string gui_chooser_name(wxDialog* d)
{
    using NameFn = char* (*)(void*);
    using FreeFn = void (*)(void*);
    auto current_name = reinterpret_cast<NameFn>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_current_name"));
    auto free_text = reinterpret_cast<FreeFn>(dlsym(RTLD_DEFAULT, "g_free"));
    char* name = current_name && d->GetHandle() ? current_name(d->GetHandle()) : nullptr;
    const std::string out = name ? name : "";
    if (name && free_text)
        free_text(name);
    return out;
}
