/*
 * Checks the short text that FieldValueParser::Describe gives for a JSON value: a word for its
 * kind, then a preview of the value that is cut when it gets long. Each case carries a function
 * that makes its value, and the single parameterised test calls that function, describes the
 * result and compares the whole text. Small values must come out complete, while very long or deep
 * ones must still give a short line.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "engine/files/FieldValueParser.h"

namespace th {
namespace {

using FvpJson = nlohmann::ordered_json;

// Wraps an empty array in depth - 1 further arrays, so 1 gives [] and 3 gives [[[]]]. Moving v
// into the next layer keeps each step cheap; a copy would walk all the layers built so far.
FvpJson FvpDeep(int depth) {
  FvpJson v = FvpJson::array();
  for (int i = 1; i < depth; ++i) v = FvpJson::array({std::move(v)});
  return v;
}

struct FvpDescribeCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  FvpJson (*make)();  // built in the test: copying a deep value recurses
  std::string expected;
};
// Test names and failure messages show the case by its name.
void PrintTo(const FvpDescribeCase& c, std::ostream* os) {
  *os << c.name;
}

class FieldValueDescribeTest : public ::testing::TestWithParam<FvpDescribeCase> {};

TEST_P(FieldValueDescribeTest, IsShortWhateverTheValue) {
  EXPECT_EQ(FieldValueParser::Describe(GetParam().make()), GetParam().expected);
}

// A cut preview keeps 37 characters of JSON and adds "...", which makes 40. The opening
// punctuation counts: a quote and 36 letters, a bracket and 18 times "7,", or a brace, a quote and
// 35 letters. The kind word in front is not part of the 40.
INSTANTIATE_TEST_SUITE_P(Values, FieldValueDescribeTest,
                         ::testing::Values(FvpDescribeCase{"Text", [] { return FvpJson("fast"); }, "string \"fast\""},
                                           FvpDescribeCase{"Number", [] { return FvpJson(3.5); }, "number 3.5"},
                                           FvpDescribeCase{"Null", [] { return FvpJson(nullptr); }, "null"},
                                           FvpDescribeCase{"SmallArray",
                                                           [] {
                                                             return FvpJson::array({1, 2, 3});
                                                           },
                                                           "array [1,2,3]"},
                                           FvpDescribeCase{"Object",
                                                           [] {
                                                             return FvpJson::object({{"a", 1}});
                                                           },
                                                           "object {\"a\":1}"},
                                           FvpDescribeCase{"LongText", [] { return FvpJson(std::string(100000, 'x')); },
                                                           "string \"" + std::string(36, 'x') + "..."},
                                           FvpDescribeCase{
                                               "LongArray", [] { return FvpJson(std::vector<int>(100000, 7)); },
                                               "array [" + std::string("7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,") + "..."},
                                           // Built in memory, past any parser's limit: the preview stops at its length.
                                           FvpDescribeCase{"HundredThousandDeep", [] { return FvpDeep(100000); },
                                                           "array " + std::string(37, '[') + "..."},
                                           FvpDescribeCase{"HugeKey",
                                                           [] {
                                                             return FvpJson::object({{std::string(100000, 'k'), 1}});
                                                           },
                                                           "object {\"" + std::string(35, 'k') + "..."}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace th
