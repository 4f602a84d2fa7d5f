#pragma once
// Checks of platform::Status and platform::Result for tests: a failure prints the failure's
// words, and a value a test needs is taken from its Result in one line.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "platform/core/result.h"

namespace result_testing {

inline platform::Status StatusOf(const platform::Status& status) { return status; }
template <class T>
platform::Status StatusOf(const platform::Result<T>& result) { return result.status(); }

template <class R>
testing::AssertionResult IsOk(const char* text, const R& outcome) {
  const platform::Status status = StatusOf(outcome);
  if (status.ok()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << text << " failed (" << status.code()
                                     << "): " << status.message();
}

// The value of a Result that holds something; B_ENTRY_NOT_FOUND when it holds nothing.
template <class T>
platform::Result<T> Present(platform::Result<std::optional<T>> result) {
  if (!result.ok()) return result.status();
  if (!result->has_value()) return platform::Status(platform::B_ENTRY_NOT_FOUND, "nothing there");
  return std::move(**result);
}

}  // namespace result_testing

#define EXPECT_OK(expression) EXPECT_PRED_FORMAT1(::result_testing::IsOk, expression)
#define ASSERT_OK(expression) ASSERT_PRED_FORMAT1(::result_testing::IsOk, expression)

#define RESULT_TESTING_CONCAT_INNER(a, b) a##b
#define RESULT_TESTING_CONCAT(a, b) RESULT_TESTING_CONCAT_INNER(a, b)
// Assigns the value of the Result `expression` to `lhs`, or ends the test with its failure.
#define ASSERT_OK_AND_ASSIGN(lhs, expression) \
  RESULT_TESTING_ASSIGN(ASSERT_OK, RESULT_TESTING_CONCAT(result_, __LINE__), lhs, expression)
// The same without ending the test (for helpers that give a value): `lhs` is left as it was.
#define EXPECT_OK_AND_ASSIGN(lhs, expression) \
  RESULT_TESTING_ASSIGN(EXPECT_OK, RESULT_TESTING_CONCAT(result_, __LINE__), lhs, expression)
#define RESULT_TESTING_ASSIGN(check, result, lhs, expression) \
  auto result = (expression);                                 \
  check(result);                                              \
  if (result.ok()) lhs = std::move(result).value()
