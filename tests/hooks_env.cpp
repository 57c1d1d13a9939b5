// Every test program runs with the layers wired as the programs wire them at start-up: the
// hooks through which a lower layer asks an upper one (the definition readers asking the
// kinematics, the interpreter, the view, the panel and the work) are set before the first test.
// A test that needs a hook unset saves and clears it itself.
#include "shell/attach.h"

#include <gtest/gtest.h>

namespace {

class HooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override { shell_attach_hooks(); }
};

const auto* s_env = ::testing::AddGlobalTestEnvironment(new HooksEnvironment);

}  // namespace
