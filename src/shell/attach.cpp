#include "shell/attach.h"

#include "nc/kin_chain.h"

void shell_attach_hooks()
{
    kin_attach_hooks();
}
