// Confinement of a process that runs untrusted input (the fuzz targets): once a root folder is
// set, names are found, and files opened, created, renamed and removed, only inside it, and no
// other program is started. Without a root nothing changes.
//
// The root is set before any other thread starts and stays for the life of the process.
#pragma once

// Confines the process to folder (an existing folder; made absolute with links resolved).
// False when the folder does not exist.
bool plat_sandbox_enter(const char* folder);
bool plat_sandbox_active();
// True when the disk name (relative names against the current folder) lies inside the root,
// or when no root is set. Names are folded lexically ("." and ".." steps), not through links.
bool plat_sandbox_allows(const char* disk_name);
