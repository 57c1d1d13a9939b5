// Kinematics: every conversion between program coordinates, machine axes and the tool pose of
// 3-, 4- and 5-axis machines. One include for callers that need several parts of it.
#pragma once

#include "nc/kin_chain.h"
#include "nc/kin_display.h"
#include "nc/kin_interp.h"
#include "nc/kin_pose.h"
#include "nc/kin_rotary.h"
#include "nc/kin_solve.h"
#include "nc/kin_stroke.h"
