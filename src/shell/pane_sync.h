// The GET and PUT buttons of the information panel: the tool-offset tables (geometry and wear
// of the D and H tables) and the work offsets exchanged with the machine through the sync
// plug-in. GUI thread, no run active.
#pragma once

// 1 when the sync plug-in accepted the machine and has the GET (PUT) entry.
int pane_sync_can_get();
int pane_sync_can_put();
// GET: the plug-in fills the tables; when it reports success they become the live tables and
// are written back into the controller definition. A failed GET changes nothing. 1 on success.
int pane_sync_get();
// PUT: the live tables handed to the plug-in (the work offsets in single precision). 1 when
// the plug-in reports success.
int pane_sync_put();
