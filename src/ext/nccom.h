// Tools from NC comments: the NC comment tool module ("zudivir", g_plugin_nccom) reads tool,
// tool-length and arbor definitions out of the comments of each block, or out of the whole NC
// file, into tool 0 of the tool table, which then becomes the current tool
// (g_comment_tool_current). The plug-in manager installs the per-block form as the
// interpreter's hook (g_nc_comment_tool_hook) while the module is loaded.
#pragma once

// The per-block form: the module looks at the block text; a definition kind whose state the
// module set to 2 is not asked again in this run.
void nccom_read_block(char* block);
// The whole-file form (the option switched on, a file opened with the option on): the module
// reads g_nc_path; every present entry is asked.
void nc_comment_tool_f();
