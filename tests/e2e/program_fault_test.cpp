// In the tests, a sanitizer report from a program fails the test that ran it.
#include "xharness.h"

#include <gtest/gtest.h>

void e2e::programFault(const std::string& report) { ADD_FAILURE() << report; }
