// Damaged private files: whatever stands where a profile should be (nothing, a FIFO, a link to
// an endless device, a folder, a huge file, a cut or altered text), the reader and the profile
// loader answer at once with damage, never wait, and never read without end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/typing/damaged_files.h"
#include "typing/recognition/private_file.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition/profile_text.h"
#include "tests/platform/result_testing.h"
#include "tests/typing/sample_profile.h"

namespace {

using sample_profile::SampleProfile;

namespace fs = std::filesystem;
using damaged_files::Kind;

// Puts a damaged or unusual file at one path in a fresh folder for each test, and checks what the
// reader, the profile loader and the set-aside call make of it. The parameterised suites share
// this fixture's folder and path and add a case each: a kind of file, a damage to the text or a
// file mode. Reads that could block run inside FinishesWithoutWaiting. The text cases first load
// the undamaged profile from the same path, so a later refusal comes from the damage alone.
class DamagedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "private-file.XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable string, and root_ can be
    // taken from the pattern only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    path_ = (root_ / "alice.profile").string();
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the links made to devices
  // or other files are harmless to clean up.
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  std::string path_;
};

// ---- The reader --------------------------------------------------------------------------

constexpr std::size_t kBound = 1000;

// One kind of file with the status and the message the reader must give for it. A kind that is
// read without error has an empty message, matched by "^$".
struct ReaderCase {
  Kind kind;
  platform::status_t status;
  const char* error;  // a regular expression the error matches
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << damaged_files::KindName(c.kind); }

// WithParamInterface adds only the parameter, because DamagedFileTest already brings in
// ::testing::Test; TestWithParam would bring in a second one.
class ReaderTest : public DamagedFileTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(ReaderTest, OnlyARegularFileWithinTheBoundIsRead) {
  ASSERT_TRUE(damaged_files::Make(GetParam().kind, path_, "hello\n", kBound));
  // Stays empty until the lambda has stored a result, so a read that never finished is told apart
  // from one that finished with an error.
  std::optional<platform::Result<std::string>> read;
  EXPECT_TRUE(damaged_files::FinishesWithoutWaiting(path_, [&] {
    read.emplace(recognition::ReadRegularFile(path_, kBound));
  }));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->status().code(), GetParam().status);
  const std::string error = read->status().message();
  // The search may match anywhere in the message, since the path in front of it changes with each
  // temporary folder. The "$" in the patterns still fixes how the message ends.
  EXPECT_TRUE(std::regex_search(error, std::regex(GetParam().error))) << error;
  if (read->ok()) {
    // One star opens the optional and the other the Result. The empty file is the one kind that
    // reads without error, and it must give an empty text.
    EXPECT_EQ(**read, "");
  }
}

// A link is refused even when it leads to a regular file: what counts is the path itself and not
// its target. The file of kind kLargerThan is made with kBound, which is why its message names
// 1000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReaderTest,
    ::testing::Values(ReaderCase{Kind::kEmpty, platform::B_OK, "^$"},
                      ReaderCase{Kind::kFifo, platform::B_BAD_DATA, "alice.profile is not a regular file$"},
                      ReaderCase{Kind::kLinkToDevZero, platform::B_BAD_DATA, "is not a regular file$"},
                      ReaderCase{Kind::kLinkToAFile, platform::B_BAD_DATA, "is not a regular file$"},
                      ReaderCase{Kind::kDirectory, platform::B_BAD_DATA, "is not a regular file$"},
                      ReaderCase{Kind::kLargerThan, platform::B_BAD_DATA, "is larger than 1000 bytes$"}),
    [](const auto& info) { return std::string(damaged_files::KindName(info.param.kind)); });

// The bound is inclusive: 1000 bytes are read when the bound is 1000. A missing file has a status
// of its own, so a caller can tell that there is no profile yet from a profile that is damaged.
TEST_F(DamagedFileTest, AFileAtTheBoundIsReadWholeAndAMissingOneIsNotFound) {
  const platform::Result<std::string> missing = recognition::ReadRegularFile(path_, kBound);
  EXPECT_EQ(missing.status().code(), platform::B_ENTRY_NOT_FOUND);
  EXPECT_NE(missing.status().message(), "");
  const std::string whole(kBound, 'z');
  std::ofstream(path_, std::ios::binary) << whole;
  std::string text;
  ASSERT_OK_AND_ASSIGN(text, recognition::ReadRegularFile(path_, kBound));
  EXPECT_EQ(text, whole);
}

// With a fixed path the whole status can be compared, message included.
TEST_F(DamagedFileTest, ADeviceNamedDirectlyIsNotRead) {
  EXPECT_EQ(recognition::ReadRegularFile("/dev/zero", kBound).status(),
            platform::Status(platform::B_BAD_DATA, "/dev/zero is not a regular file"));
}

// ---- The profile loader ------------------------------------------------------------------


// The profile's text with the line of `key` replaced by `key` and `values`.
std::string WithLine(const std::string& whole, const std::string& key, const std::string& values) {
  // The group keeps the newline before the key, and "$1" puts it back, so the lines around stay as
  // they were. Matching from the line's start to the space after the key keeps "sd" from hitting a
  // longer word that contains it. For "threshold" and "nan" the line becomes "threshold nan".
  return std::regex_replace(whole, std::regex("(^|\n)" + key + " [^\n]*"), "$1" + key + " " + values);
}

// `value` once, then the sample's own spreads.
std::string FirstOf17(const std::string& value) {
  // The count of values stays right, with the first one given and the loop adding the others from
  // 1 up to kTimingCount. A refusal is then about the first value and not about a line too short.
  std::string values = value;
  for (int k = 1; k < recognition::kTimingCount; ++k) values += " 0.5";
  return values;
}

struct TextCase {
  const char* name;
  // Gets the whole profile's text and returns the damaged one, which must differ from it.
  std::function<std::string(const std::string& whole)> damage;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class ProfileTextDamage : public DamagedFileTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ProfileTextDamage, IsBadData) {
  const std::string whole = recognition::ProfileText(SampleProfile());
  recognition::RecognitionProfile loaded;
  // The sample itself is a whole profile.
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << whole;
  ASSERT_OK_AND_ASSIGN(loaded, result_testing::Present(recognition::LoadProfile(path_)));

  const std::string damaged = GetParam().damage(whole);
  // A damage whose pattern matched no line would return the text unchanged. Stopping here shows
  // that the case is at fault and not the loader.
  ASSERT_NE(damaged, whole);
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << damaged;
  const platform::Status status = recognition::LoadProfile(path_).status();
  EXPECT_EQ(status.code(), platform::B_BAD_DATA) << damaged;
  // rfind from position 0 can match only at the very start, so this checks that the message begins
  // with the file's path and a comma.
  EXPECT_EQ(status.message().rfind(path_ + ", ", 0), 0u) << status.message();
}

// The damages range from cut and random texts to a single wrong value in a text otherwise whole. A
// text that lacks only its last newline counts as damaged too, since a last line cut short could
// otherwise pass for a complete one. Numbers must be finite as well as in range: "nan" and "inf"
// have cases of their own beside 0, -0.5 and 1.5 for the threshold.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProfileTextDamage,
    ::testing::Values(
        TextCase{"Empty", [](const std::string&) { return std::string(); }},
        TextCase{"CutInHalf", [](const std::string& w) { return w.substr(0, w.size() / 2); }},
        TextCase{"CutBeforeItsLastLineEnds", [](const std::string& w) { return w.substr(0, w.size() - 1); }},
        TextCase{"CutAfterTheHeader", [](const std::string& w) { return w.substr(0, w.find('\n') + 1); }},
        TextCase{"RandomBytes",
                 [](const std::string& w) {
                   std::string bytes(w.size(), '\0');
                   // The fixed start gives the same bytes on every run, so a failure can be
                   // repeated. Unsigned arithmetic wraps by definition, and the shift takes higher
                   // bits because the low bits of such a generator repeat after a short cycle.
                   unsigned state = 12345;
                   for (char& c : bytes) c = char((state = state * 1103515245u + 12345u) >> 16);
                   return bytes;
                 }},
        TextCase{"RandomBytesAfterTheHeader",
                 [](const std::string& w) { return w.substr(0, w.find('\n') + 1) + "\x01\xff\x7f\n"; }},
        TextCase{"ThresholdNaN", [](const std::string& w) { return WithLine(w, "threshold", "nan"); }},
        TextCase{"ThresholdInfinite", [](const std::string& w) { return WithLine(w, "threshold", "inf"); }},
        TextCase{"ThresholdZero", [](const std::string& w) { return WithLine(w, "threshold", "0"); }},
        TextCase{"ThresholdNegative", [](const std::string& w) { return WithLine(w, "threshold", "-0.5"); }},
        TextCase{"ThresholdAboveOne", [](const std::string& w) { return WithLine(w, "threshold", "1.5"); }},
        TextCase{"ThresholdTooLargeForADouble",
                 [](const std::string& w) { return WithLine(w, "threshold", "1e999"); }},
        TextCase{"SpreadNaN", [](const std::string& w) { return WithLine(w, "spread", FirstOf17("nan")); }},
        TextCase{"SpreadInfinite", [](const std::string& w) { return WithLine(w, "spread", FirstOf17("-inf")); }},
        TextCase{"SpreadZero", [](const std::string& w) { return WithLine(w, "spread", FirstOf17("0")); }},
        TextCase{"SpreadNegative", [](const std::string& w) { return WithLine(w, "spread", FirstOf17("-0.3")); }},
        TextCase{"SpreadBelowItsFloor",
                 [](const std::string& w) { return WithLine(w, "spread", FirstOf17("0.001")); }},
        TextCase{"SdZero", [](const std::string& w) { return WithLine(w, "sd", FirstOf17("0")); }},
        TextCase{"MeanNaN", [](const std::string& w) { return WithLine(w, "mean", FirstOf17("nan")); }},
        TextCase{"MeanOutsideTheFeatures",
                 [](const std::string& w) { return WithLine(w, "mean", FirstOf17("40")); }},
        TextCase{"DMedZero", [](const std::string& w) { return WithLine(w, "d_med", "0"); }},
        TextCase{"DMedInfinite", [](const std::string& w) { return WithLine(w, "d_med", "inf"); }},
        TextCase{"D95BelowDMed", [](const std::string& w) { return WithLine(w, "d95", "0.000001"); }},
        TextCase{"TooFewUserRows",
                 [](const std::string& w) {
                   std::string fewer = w;
                   // Each pass erases the first user row left, from its key through its newline;
                   // the "+ 1 - row" turns the newline's position into a length that includes it.
                   // The impostor rows stay, as their key does not contain "user_row ".
                   for (int i = 0; i < 3; ++i) {
                     const std::size_t row = fewer.find("user_row ");
                     fewer.erase(row, fewer.find('\n', row) + 1 - row);
                   }
                   return fewer;
                 }},
        TextCase{"ARowValueOutOfRange",
                 [](const std::string& w) {
                   // 3000000000 is above 2147483647, the largest signed 32-bit number. The numbers
                   // 1 to 16 after it bring the row to its 17 values, so only the range is wrong
                   // and not the count.
                   return w + "impostor_row 3000000000 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n";
                 }},
        TextCase{"ALineStartingWithASpace", [](const std::string& w) { return w + " user_row 1\n"; }},
        TextCase{"AnEmptyLine", [](const std::string& w) { return w + "\n"; }},
        TextCase{"StrictnessUnknown", [](const std::string& w) { return WithLine(w, "strictness", "lax"); }},
        TextCase{"StrictnessWithMore",
                 [](const std::string& w) { return WithLine(w, "strictness", "strict normal"); }},
        TextCase{"StrictnessRepeated", [](const std::string& w) { return w + "strictness normal\n"; }},
        TextCase{"StrictnessMissing",
                 [](const std::string& w) { return std::regex_replace(w, std::regex("strictness [^\n]*\n"), ""); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The same kinds of file seen through the profile loader. Unlike the reader, it must refuse an
// empty file as well, since an empty text is no profile.
class ProfileFileKinds : public DamagedFileTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(ProfileFileKinds, AreBadDataAtOnce) {
  const std::string whole = recognition::ProfileText(SampleProfile());
  // The bound here is the loader's own limit, so the file of kind kLargerThan is too large for a
  // profile and not just for the reader's test bound.
  ASSERT_TRUE(damaged_files::Make(GetParam(), path_, whole, recognition::kLargestProfileBytes));
  // Starts as an error other than the expected one, so that a load that never ran cannot pass for
  // bad data.
  platform::Status status(platform::B_ERROR);
  EXPECT_TRUE(damaged_files::FinishesWithoutWaiting(
      path_, [&] { status = recognition::LoadProfile(path_).status(); }));
  EXPECT_EQ(status.code(), platform::B_BAD_DATA);
  EXPECT_NE(status.message(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProfileFileKinds,
                         ::testing::Values(Kind::kEmpty, Kind::kFifo, Kind::kLinkToDevZero,
                                           Kind::kLinkToAFile, Kind::kDirectory, Kind::kLargerThan),
                         [](const auto& info) { return std::string(damaged_files::KindName(info.param)); });

// Guards kLargestProfileBytes against being set too low, which would let a profile be saved and
// then refused at the next load.
TEST_F(DamagedFileTest, TheLargestProfileAnEnrolmentMakesIsRead) {
  // 100 user rows and 100 impostor rows, every value as long as a 32-bit number can be.
  recognition::RecognitionProfile profile = SampleProfile();
  recognition::TypingRow widest;
  // -2147483647 takes 11 characters, so with a space before each value the 200 rows of 17 values
  // need 200 x 17 x 12 = 40800 bytes, before the row keys and the other lines.
  widest.fill(-2147483647);
  profile.book.user_rows.assign(100, widest);
  profile.book.impostor_rows.assign(100, widest);
  ASSERT_OK(recognition::SaveProfile(path_, profile));
  recognition::RecognitionProfile loaded;
  EXPECT_OK_AND_ASSIGN(loaded, result_testing::Present(recognition::LoadProfile(path_)));
  EXPECT_EQ(loaded.book.user_rows.size(), 100u);
}

// A profile others may read (a copy, an archive, a umask) is made its owner's alone when it
// is loaded; one already its owner's alone keeps its mode.
struct ProfileMode {
  const char* name;
  fs::perms before;
  fs::perms after;
};

class ProfileModeTest : public DamagedFileTest, public ::testing::WithParamInterface<ProfileMode> {};

TEST_P(ProfileModeTest, LoadingLeavesTheProfileReadableByItsOwnerAlone) {
  ASSERT_OK(recognition::SaveProfile(path_, SampleProfile()));
  // The mode is set after the save, so whatever has changed by the end was changed by the load.
  fs::permissions(path_, GetParam().before);
  recognition::RecognitionProfile loaded;
  EXPECT_OK_AND_ASSIGN(loaded, result_testing::Present(recognition::LoadProfile(path_)));
  EXPECT_EQ(fs::status(path_).permissions(), GetParam().after);
}

constexpr fs::perms kOwnerReadWrite = fs::perms::owner_read | fs::perms::owner_write;

// Loading takes away the bits of the group and of others and leaves the owner's bits alone: 0644,
// 0677 and 0640 all become 0600, while 0400 stays 0400. Setting every file to 0600 would fail the
// last case, as it would give the owner a write permission that was not there.
INSTANTIATE_TEST_SUITE_P(
    Modes, ProfileModeTest,
    ::testing::Values(
        ProfileMode{"ReadableByAll", kOwnerReadWrite | fs::perms::group_read | fs::perms::others_read,
                    kOwnerReadWrite},
        ProfileMode{"WritableByAll", kOwnerReadWrite | fs::perms::group_all | fs::perms::others_all,
                    kOwnerReadWrite},
        ProfileMode{"ReadableByTheGroup", kOwnerReadWrite | fs::perms::group_read, kOwnerReadWrite},
        ProfileMode{"TheOwnersAlone", kOwnerReadWrite, kOwnerReadWrite},
        ProfileMode{"ReadOnlyForTheOwner", fs::perms::owner_read, fs::perms::owner_read}),
    [](const auto& info) { return std::string(info.param.name); });

// Setting aside works on the file as it stands and does not need a text that can be parsed.
TEST_F(DamagedFileTest, ADamagedFileIsKeptAsideBesideItPrivately) {
  std::ofstream(path_) << "sitting -5 1000\n";
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  // An earlier set-aside file already has the target name. It must neither stop the move nor
  // survive it, which the first line read back below proves.
  std::ofstream(recognition::SetAsidePath(path_)) << "an earlier damaged file\n";
  std::string aside;
  ASSERT_OK_AND_ASSIGN(aside, recognition::SetFileAside(path_));
  EXPECT_EQ(aside, path_ + ".damaged");
  EXPECT_FALSE(fs::exists(path_));
  std::ifstream kept(aside);
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "sitting -5 1000");
  // The file could be read by others before the move, so the private mode has to come from setting
  // it aside.
  EXPECT_EQ(fs::status(aside).permissions(), kOwnerReadWrite);
  EXPECT_FALSE(recognition::SetFileAside(path_).ok()) << "nothing is left to set aside";
}

}  // namespace
