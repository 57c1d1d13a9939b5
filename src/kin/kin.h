// Kinematics: every conversion between program coordinates, machine axes and the tool pose of
// 3-, 4- and 5-axis machines. One include for callers that need several parts of it.
#pragma once

#include "kin/kin_chain.h"
#include "kin/kin_display.h"
#include "kin/kin_interp.h"
#include "kin/kin_pose.h"
#include "kin/kin_rotary.h"
#include "kin/kin_solve.h"
#include "kin/kin_stroke.h"
