// Fixture of the page-class tests: an installation tree in a temporary directory
// (KROVANE_ROOT) and the English catalog the build made.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

namespace cgitest {

class PageTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KROVANE_ROOT", dir.path().c_str(), 1);
        setenv("NLSPATH", (zrdktest::binaryDir() + "/data/msg/EN_US/%N").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KROVANE_ROOT");
        unsetenv("NLSPATH");
    }

    zrdktest::TempDir dir;
};

} // namespace cgitest
