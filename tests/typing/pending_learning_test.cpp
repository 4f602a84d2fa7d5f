// When a stored network is a given-up learning's, by the mark saved before the send: the
// profile follows it only for an adaptive network that neither the profile nor the mark names,
// never over a damaged profile, and once followed the mark names it, so that a profile removed
// afterwards stays removed.
#include "typing/pending_learning.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "tests/platform/temporary_store.h"
#include "tests/platform/result_testing.h"
#include "tests/typing/sample_profile.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition/profile_text.h"

namespace {

constexpr const char* kBefore = "1798761600 fnv1a64:00000000000000aa";
constexpr const char* kLate = "1798761660 fnv1a64:00000000000000bb";

enum class Profile { kNone, kOfTheNetworkBefore, kOfTheLateNetwork, kDamaged };

struct FollowCase {
  const char* name;
  bool marked;
  const char* mark_names;  // the network the mark accounts for
  int32_t input_count;     // of the stored late network
  Profile profile;
  bool follows;
};

void PrintTo(const FollowCase& c, std::ostream* out) { *out << c.name; }

class PendingLearningTest : public ::testing::TestWithParam<FollowCase> {
 protected:
  std::string ProfilePath() const { return folder_.PathOf("user.profile"); }
  platform_test::TemporaryStore folder_;
};

// The mark's profile: other rows than the profile's.
recognition::RecognitionProfile Marked() { return sample_profile::SampleProfile(90000); }

TEST_P(PendingLearningTest, FollowsOnlyTheNetworkOfALearningGivenUp) {
  const FollowCase& c = GetParam();
  const recognition::RecognitionProfile old = sample_profile::SampleProfile(80000, kBefore);
  switch (c.profile) {
    case Profile::kNone:
      break;
    case Profile::kOfTheNetworkBefore:
      ASSERT_OK(recognition::SaveProfile(ProfilePath(), old));
      break;
    case Profile::kOfTheLateNetwork:
      ASSERT_OK(recognition::SaveProfile(ProfilePath(), sample_profile::SampleProfile(80000, kLate)));
      break;
    case Profile::kDamaged:
      std::ofstream(ProfilePath()) << "clavito-recognition-profile 3\nthreshold inf\n";
      break;
  }
  if (c.marked) {
    recognition::RecognitionProfile mark = Marked();
    mark.networks = {c.mark_names};
    ASSERT_OK(recognition::SaveProfile(typing::PendingLearningPath(ProfilePath()), mark));
  }
  const typing::StoredNetwork stored{kLate, c.input_count};

  bool followed = false;
  ASSERT_OK_AND_ASSIGN(followed, typing::FollowGivenUpLearning(ProfilePath(), stored));
  EXPECT_EQ(followed, c.follows);
  const platform::Result<std::optional<recognition::RecognitionProfile>> now =
      recognition::LoadProfile(ProfilePath());
  if (c.profile == Profile::kDamaged) {
    EXPECT_FALSE(now.ok()) << "the damaged profile is left as it was";
    return;
  }
  ASSERT_TRUE(now.ok());
  if (c.follows) {
    ASSERT_TRUE(now->has_value());
    recognition::RecognitionProfile expected = Marked();
    expected.networks = {kLate};
    EXPECT_EQ(recognition::ProfileText(**now), recognition::ProfileText(expected));
    // Followed once: the mark names the network now, and a profile removed stays removed.
    std::filesystem::remove(ProfilePath());
    ASSERT_OK_AND_ASSIGN(followed, typing::FollowGivenUpLearning(ProfilePath(), stored));
    EXPECT_FALSE(followed);
    EXPECT_FALSE(std::filesystem::exists(ProfilePath()));
  } else if (c.profile == Profile::kOfTheNetworkBefore) {
    ASSERT_TRUE(now->has_value());
    EXPECT_EQ((*now)->networks, std::vector<std::string>{kBefore});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PendingLearningTest,
    ::testing::Values(
        FollowCase{"a profile of the network before", true, kBefore, recognition::kAdaptiveInputCount,
                   Profile::kOfTheNetworkBefore, true},
        FollowCase{"no profile yet (a first sitting)", true, typing::kNoNetworkBefore,
                   recognition::kAdaptiveInputCount, Profile::kNone, true},
        FollowCase{"no mark", false, "", recognition::kAdaptiveInputCount,
                   Profile::kOfTheNetworkBefore, false},
        FollowCase{"the mark names the stored network", true, kLate,
                   recognition::kAdaptiveInputCount, Profile::kOfTheNetworkBefore, false},
        FollowCase{"a plain network", true, kBefore, recognition::kTimingCount,
                   Profile::kOfTheNetworkBefore, false},
        FollowCase{"the profile belongs to it already", true, kBefore,
                   recognition::kAdaptiveInputCount, Profile::kOfTheLateNetwork, false},
        FollowCase{"a damaged profile", true, kBefore, recognition::kAdaptiveInputCount,
                   Profile::kDamaged, false}),
    [](const ::testing::TestParamInfo<FollowCase>& info) {
      std::string name;
      for (const char ch : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      return name;
    });

// An ensemble's learning given up after its first networks: the mark names the newest network
// accounted for (the last one stored) and the ensemble's networks stored before; a late network
// is followed as the last of an ensemble of those, and the network accounted for is not
// followed at all.
TEST(PendingEnsembleLearning, ALateNetworkJoinsTheNetworksStoredBeforeIt) {
  platform_test::TemporaryStore folder;
  const std::string profile_path = folder.PathOf("user.profile");
  constexpr const char* kFirst = "1798761601 fnv1a64:00000000000000c1";
  constexpr const char* kSecond = "1798761602 fnv1a64:00000000000000c2";
  ASSERT_OK(recognition::SaveProfile(profile_path, sample_profile::SampleProfile(80000, kBefore)));
  recognition::RecognitionProfile mark = Marked();
  mark.networks = {kSecond, kFirst, kSecond};  // accounted for, then the ensemble's so far
  ASSERT_OK(recognition::SaveProfile(typing::PendingLearningPath(profile_path), mark));

  bool followed = true;
  ASSERT_OK_AND_ASSIGN(followed, typing::FollowGivenUpLearning(
                                     profile_path, {kSecond, recognition::kAdaptiveInputCount}));
  EXPECT_FALSE(followed) << "the network stored when the mark was saved is accounted for";
  ASSERT_OK_AND_ASSIGN(followed, typing::FollowGivenUpLearning(
                                     profile_path, {kLate, recognition::kAdaptiveInputCount}));
  EXPECT_TRUE(followed);
  recognition::RecognitionProfile now;
  ASSERT_OK_AND_ASSIGN(now, result_testing::Present(recognition::LoadProfile(profile_path)));
  EXPECT_EQ(now.networks, (std::vector<std::string>{kFirst, kSecond, kLate}));
  // Settled: the mark accounts for the late network, the newest of the profile's.
  recognition::RecognitionProfile settled;
  ASSERT_OK_AND_ASSIGN(settled, result_testing::Present(
                                    recognition::LoadProfile(typing::PendingLearningPath(profile_path))));
  EXPECT_EQ(settled.networks, std::vector<std::string>{kLate});
}

}  // namespace
