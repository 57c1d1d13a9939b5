// The holder passes of steps cut in a batch. While they only measure ("ARBOR CHECK" at OUTPUT), a
// pose whose holder meets nothing changes nothing, and material only goes while a run cuts: a
// pose whose holder meets nothing in the work as it stands before a batch meets nothing after
// the batch's cuts before it either. So the poses of a batch are tested against the work before
// it, all at once on the cutting team; those before the first that may meet it are cut together
// and need no holder pass; that one is cut alone and its holder passes run as the cut of a pose
// runs them; the poses after it are tested anew.
#pragma once

#include "work/cut_pose.h"
#include "work/work.h"

#include <cstdint>

// Batches whose poses looked at fewer rows and lines than this the last time are tested on the
// calling thread: they take about what waking the team and waiting for its last thread takes
// on a busy machine. Tests set 0 to test every batch on the team.
extern double g_holder_probe_team_visits;

// The first of `count` recorded poses whose holder may meet the work as it stands (the holder
// passes of the current tool at the lengths measured so far); count when none may. 0 when the
// holder passes change something at any pose (work_holder_probe_stages). From the simulation's
// thread.
int32_t work_holder_first_meeting(WorkModel* work, const PoseStep* steps, int32_t count);
