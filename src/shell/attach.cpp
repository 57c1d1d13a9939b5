#include "shell/attach.h"

#include "nc/kin_chain.h"
#include "nc/nc_hooks.h"
#include "view/view_nav.h"

void shell_attach_hooks()
{
    kin_attach_hooks();
    nc_attach_hooks();
    view_attach_hooks();
}
