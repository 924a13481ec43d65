// The fixture of the toolbox tests that use input: each test starts with no injected
// input and an empty queue, and leaves them so for the next.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/toolbox_env.h"
#include "toolbox/events.h"

namespace toolbox_test {

class CleanInputTest : public testing::Test {
  protected:
    void SetUp() override {
        testsupport::EnsureToolbox();
        toolbox::ClearInjectedInput();
        toolbox::FlushEvents(toolbox::everyEvent, 0);
    }
    void TearDown() override {
        toolbox::ClearInjectedInput();
        toolbox::FlushEvents(toolbox::everyEvent, 0);
    }
};

}  // namespace toolbox_test
