#pragma once
// The three practice words typed in the trainer and in the login window; each has nine
// letters, so an accepted word has nine presses and 17 feature values.
#include <array>
#include <cstdint>
#include <string_view>

namespace typing {

inline constexpr const char* word1 = "pinecrest";
inline constexpr const char* word2 = "riverbend";
inline constexpr const char* word3 = "tangerine";
inline constexpr std::array<const char*, 3> kPracticeWords = {word1, word2, word3};

// Presses of a well-typed practice word, and the length of its feature vector.
inline constexpr int32_t kWordPresses = 9;
inline constexpr int32_t kFeatureCount = 2 * kWordPresses - 1;

// Whole, case-sensitive comparison with any of the three words.
inline bool IsPracticeWord(std::string_view text) {
  for (const char* word : kPracticeWords)
    if (text == word) return true;
  return false;
}

// The practice word after `word` in turn (after the last, the first again); the first for a
// text that is none of them.
inline const char* NextPracticeWord(std::string_view word) {
  for (std::size_t i = 0; i < kPracticeWords.size(); ++i)
    if (word == kPracticeWords[i]) return kPracticeWords[(i + 1) % kPracticeWords.size()];
  return kPracticeWords.front();
}

}  // namespace typing
