#pragma once
// For a test that starts its own program again to run one other test there.

namespace vt_test {

// GoogleTest's share of the tests a process runs (tests/CMakeLists.txt,
// VT_TEST_BATCHES). A child started with one test's filter must run that
// test, not the share of it its parent's environment names, so these are
// left out of a child's environment.
inline constexpr const char* kShareVariables[] = {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"};

}  // namespace vt_test
