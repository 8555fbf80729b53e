#pragma once
// Test names for tables of cases that carry a `name` of their own.

#include <gtest/gtest.h>

#include <string>

namespace marlox::testing {

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

}  // namespace marlox::testing
