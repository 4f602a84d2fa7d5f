// Which recogniser judges a login, from the trainer's stored network (its input layer read
// from its file) and the user's profile: the adaptive one only with the profile of that
// network, the plain one only where it can judge the network, and neither with a damaged
// profile or an adaptive network that no profile belongs to.
#include "typing/recognition_choice.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "engine/cogitron_network.h"
#include "platform/core/query.h"
#include "platform/core/storage.h"
#include "protocol/protocol.h"
#include "store/schema.h"
#include "tests/platform/temporary_store.h"
#include "tests/typing/damaged_files.h"
#include "typing/recognition/profile_file.h"
#include "typing/stored_network.h"
#include "tests/platform/result_testing.h"
#include "tests/typing/sample_profile.h"
#include "tests/typing/trainer_network_file.h"

namespace {

using sample_profile::SampleProfile;

using typing::Recogniser;

// Stores networks in one temporary folder and a profile in another, calls
// ChooseRecognitionForStoredNetwork, and checks the recogniser it picks, its reason and the
// generations to ask. The first suite pairs a single network, or none, with a state of the
// profile; the second stores several generations and a profile that names an ensemble of them. The
// networks must be stored before the profile is written, because the profile names them by
// identities read back from the store.
enum class Network { kNone, kPlain, kAdaptive };
// kOfTheNetwork makes sense only with a stored network, since the profile is saved under that
// network's identity.
enum class Profile { kNone, kOfTheNetwork, kOfAnotherNetwork, kDamaged, kAFifo };

struct ChoiceCase {
  const char* name;
  Network network;
  Profile profile;
  Recogniser recogniser;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }


class RecognitionChoiceTest : public ::testing::TestWithParam<ChoiceCase> {
 protected:
  // The query directory is set outside the fixture and would outlast it, so TearDown sets it again
  // before store_ is destroyed.
  void SetUp() override { platform::SetQueryDirectory(store_.Path()); }
  void TearDown() override { platform::SetQueryDirectory(""); }

  // A trained-looking network of `inputs`-8-1, tagged as the trainer's generation 0.
  void StoreNetwork(int32_t inputs) {
    // A network's tags are kept as user attributes of its file, so on a file system without them
    // the test is skipped and not failed.
    if (!typing_test::StoreTrainerNetwork(store_.PathOf("1734858000"), inputs))
      GTEST_SKIP() << store_.Path() << " keeps no user attributes";
  }

  platform_test::TemporaryStore store_;
  // Holds the profile, apart from the folder that is queried for networks.
  platform_test::TemporaryStore home_;
};

TEST_P(RecognitionChoiceTest, FollowsTheStoredNetworkAndTheProfile) {
  const ChoiceCase& c = GetParam();
  if (c.network != Network::kNone) {
    StoreNetwork(c.network == Network::kAdaptive ? recognition::kAdaptiveInputCount
                                                 : recognition::kTimingCount);
    // GTEST_SKIP inside StoreNetwork returns only from that helper, so the test has to stop itself
    // here.
    if (IsSkipped()) return;
  }
  typing::StoredNetwork stored;
  if (c.network != Network::kNone) {
    ASSERT_OK_AND_ASSIGN(stored, result_testing::Present(typing::ReadStoredNetwork()));
    // The literals pin the two sizes: an adaptive network takes one input more than the 17 of a
    // plain one. If either constant changed, this would show it.
    EXPECT_EQ(stored.input_count, c.network == Network::kAdaptive ? 18 : 17);
  }

  const std::string profile_path = home_.PathOf("alice.profile");
  switch (c.profile) {
    case Profile::kNone:
      break;
    case Profile::kOfTheNetwork:
      ASSERT_OK(recognition::SaveProfile(profile_path, SampleProfile(80000, stored.identity)));
      break;
    case Profile::kOfAnotherNetwork:
      // A well-formed identity that belongs to no stored network, so the profile itself is whole
      // and only its owner is wrong.
      ASSERT_OK(recognition::SaveProfile(profile_path, SampleProfile(80000, "1700000000 fnv1a64:0123456789abcdef")));
      break;
    case Profile::kDamaged:
      // Names the stored network on purpose: the profile must be turned down for its damage and
      // not for belonging to another network.
      std::ofstream(profile_path) << "clavito-recognition-profile 2\nnetwork " << stored.identity
                                  << "\nthreshold nan\n";
      break;
    case Profile::kAFifo:
      ASSERT_TRUE(damaged_files::Make(damaged_files::Kind::kFifo, profile_path));
      break;
  }

  typing::RecognitionChoice choice;
  // Opening a FIFO for reading normally waits until a writer comes, which would hang the login, so
  // the choice has to return without one.
  EXPECT_TRUE(damaged_files::FinishesWithoutWaiting(profile_path, [&] {
    choice = typing::ChooseRecognitionForStoredNetwork(profile_path);
  }));
  EXPECT_EQ(choice.recogniser, c.recogniser);
  // A reason is given exactly when nothing can judge the login: both sides are true for kPlain and
  // kAdaptive and false for kUnusable.
  EXPECT_EQ(choice.why.empty(), c.recogniser != Recogniser::kUnusable) << choice.why;
  if (c.recogniser == Recogniser::kAdaptive) {
    EXPECT_EQ(choice.profile.networks, std::vector<std::string>{stored.identity});
  }
}

// An adaptive network without its own profile is unusable and does not fall back to the plain
// recogniser. A plain network ignores another network's profile but not a damaged one, although it
// needs no profile at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecognitionChoiceTest,
    ::testing::Values(
        ChoiceCase{"AdaptiveNetworkWithItsProfile", Network::kAdaptive, Profile::kOfTheNetwork, Recogniser::kAdaptive},
        ChoiceCase{"AdaptiveNetworkWithADamagedProfile", Network::kAdaptive, Profile::kDamaged, Recogniser::kUnusable},
        ChoiceCase{"AdaptiveNetworkWithAFifoForAProfile", Network::kAdaptive, Profile::kAFifo, Recogniser::kUnusable},
        ChoiceCase{"AdaptiveNetworkWithoutAProfile", Network::kAdaptive, Profile::kNone, Recogniser::kUnusable},
        ChoiceCase{"AdaptiveNetworkWithAnotherNetworksProfile", Network::kAdaptive, Profile::kOfAnotherNetwork,
                   Recogniser::kUnusable},
        ChoiceCase{"PlainNetworkWithoutAProfile", Network::kPlain, Profile::kNone, Recogniser::kPlain},
        ChoiceCase{"PlainNetworkWithAnotherNetworksProfile", Network::kPlain, Profile::kOfAnotherNetwork,
                   Recogniser::kPlain},
        ChoiceCase{"PlainNetworkWithADamagedProfile", Network::kPlain, Profile::kDamaged, Recogniser::kUnusable},
        ChoiceCase{"NoNetworkAndNoProfile", Network::kNone, Profile::kNone, Recogniser::kPlain}),
    [](const auto& info) { return std::string(info.param.name); });

// A profile's ensemble: each network is asked at the generation it has in the store now; the
// profile is used while every one of them is stored (an ensemble's learning given up after
// its first networks leaves them newer than the profile's), and not when one is gone.
struct EnsembleCase {
  const char* name;
  std::vector<int32_t> stored;    // the generations stored (adaptive networks, unless plain_newest)
  bool plain_newest;              // generation 0 is a plain network
  // Generation 0 is the newest and lower numbers are older, so these lists run from the oldest
  // network to the newest.
  std::vector<int32_t> profile;   // the generations the profile's networks have (1: none stored)
  Recogniser recogniser;
  std::vector<int32_t> asked;     // when kAdaptive
};

void PrintTo(const EnsembleCase& c, std::ostream* out) { *out << c.name; }

class EnsembleChoiceTest : public ::testing::TestWithParam<EnsembleCase> {
 protected:
  void SetUp() override { platform::SetQueryDirectory(store_.Path()); }
  void TearDown() override { platform::SetQueryDirectory(""); }
  platform_test::TemporaryStore store_;
  platform_test::TemporaryStore home_;
};

TEST_P(EnsembleChoiceTest, AsksEachNetworkByItsGenerationWhileAllAreStored) {
  const EnsembleCase& c = GetParam();
  for (const int32_t generation : c.stored) {
    const int32_t inputs = c.plain_newest && generation == 0 ? recognition::kTimingCount
                                                             : recognition::kAdaptiveInputCount;
    // The file name follows the generation, so older networks get smaller numbers: generation -2
    // is stored as 1734858008 and generation 0 as 1734858010.
    if (!typing_test::StoreTrainerNetwork(store_.PathOf(std::to_string(1734858010 + generation)),
                                          inputs, generation))
      GTEST_SKIP() << store_.Path() << " keeps no user attributes";
  }
  // Read back because the profile needs the identities, which are known only once the files are
  // stored. The size check makes sure that no generation was missed before the cases rely on them.
  std::vector<typing::StoredNetwork> stored;
  ASSERT_OK_AND_ASSIGN(stored, typing::ReadStoredGenerations());
  ASSERT_EQ(stored.size(), c.stored.size());
  recognition::RecognitionProfile profile = SampleProfile(80000);
  profile.networks.clear();
  for (const int32_t generation : c.profile) {
    const auto found = std::find_if(stored.begin(), stored.end(), [&](const typing::StoredNetwork& n) {
      return n.generation == generation;
    });
    // A generation that is not stored gets an identity no network here has. With {0, -2} stored
    // and {-2, -1, 0} in the profile, -1 becomes such a name and the choice must be kUnusable.
    profile.networks.push_back(found != stored.end() ? found->identity
                                                     : "1734857000 fnv1a64:00000000000000ff");
  }
  const std::string profile_path = home_.PathOf("alice.profile");
  ASSERT_OK(recognition::SaveProfile(profile_path, profile));

  const typing::RecognitionChoice choice = typing::ChooseRecognitionForStoredNetwork(profile_path);
  EXPECT_EQ(choice.recogniser, c.recogniser) << choice.why;
  if (c.recogniser == Recogniser::kAdaptive) {
    // The generations follow the order of the profile's networks, not of the store. For {0, -1,
    // -2, -3} stored and a profile of {-3, -2, -1}, those three are asked and the newer 0 is left
    // out.
    EXPECT_EQ(choice.generations, c.asked);
    EXPECT_EQ(choice.profile.networks, profile.networks);
  }
  if (c.recogniser == Recogniser::kUnusable) {
    // Every profile in this suite is whole, so a missing network is the one reason expected.
    EXPECT_EQ(choice.why, "a network of the recognition profile is no longer stored");
  }
}

// One lost network spoils the ensemble: with -5 gone, -4 and -3 are not asked by themselves. In
// the last case all the profile's networks are still stored, yet the plain recogniser is chosen,
// because the newest network is a plain one.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnsembleChoiceTest,
    ::testing::Values(
        EnsembleCase{"ThreeNetworksTheNewestFirst", {0, -1, -2}, false, {-2, -1, 0}, Recogniser::kAdaptive, {-2, -1, 0}},
        EnsembleCase{"AnEnsembleOfOne", {0, -1}, false, {0}, Recogniser::kAdaptive, {0}},
        EnsembleCase{"ALearningGivenUpAfterItsFirstNetwork", {0, -1, -2, -3}, false, {-3, -2, -1},
                     Recogniser::kAdaptive, {-3, -2, -1}},
        EnsembleCase{"ANetworkRemovedByHand", {0, -2}, false, {-2, -1, 0}, Recogniser::kUnusable, {}},
        EnsembleCase{"ANetworkAgedOutOfTheStore", {0, -1, -2, -3, -4}, false, {-5, -4, -3}, Recogniser::kUnusable, {}},
        EnsembleCase{"APlainNetworkLearnedAfterTheProfile", {0, -1, -2, -3}, true, {-3, -2, -1},
                     Recogniser::kPlain, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
