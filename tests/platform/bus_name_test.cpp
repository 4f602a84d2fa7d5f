#include "platform/core/bus_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

// The rules of the bus for a well-known name: at most 255 characters, at least two
// dot-separated elements, each non-empty, made of [A-Za-z0-9_-] and not starting with a digit.
bool IsValidWellKnownBusName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name.front() == '.' || name.back() == '.') return false;
  size_t elements = 1;
  bool element_start = true;
  for (const char c : name) {
    if (c == '.') {
      if (element_start) return false;  // empty element
      ++elements;
      element_start = true;
      continue;
    }
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!digit && !letter && c != '_' && c != '-') return false;
    if (element_start && digit) return false;
    element_start = false;
  }
  return elements >= 2;
}

TEST(BusNameTest, TheProgramsOfTheProjectHaveTheirDocumentedNames) {
  EXPECT_EQ(BusNameForSignature("application/x-vnd.Halvane_Cogitron"),
            "io.halvane.signature.application_2Fx-vnd_2EHalvane_5FCogitron");
  EXPECT_EQ(BusNameForSignature("application/x-vnd.Halvane_Clavito"),
            "io.halvane.signature.application_2Fx-vnd_2EHalvane_5FClavito");
  EXPECT_EQ(BusNameForSignature("application/x-vnd.Be-Scribio"),
            "io.halvane.signature.application_2Fx-vnd_2EBe-Scribio");
}

// Signatures that a careless mapping would confuse: case, the escape character itself,
// separators, leading digits.
const std::vector<std::string> kLookAlikes = {
    "application/x-vnd.Be-Scribio", "application/x-vnd.be-scribio", "APPLICATION/X-VND.BE-SCRIBIO",
    "a.b", "a_b", "a/b", "a-b", "ab", "a_2Eb", "a_2eb", "a__2Eb", "_", "__", "_5F",
    "1a", "_31a", "a1", "-", "--a", "a.", ".a", "a..b", "a b", "a\tb", std::string("a\0b", 3),
    "\xC3\xA9t\xC3\xA9", "x", "X"};

TEST(BusNameTest, LookAlikeSignaturesGetDistinctValidNamesThatMapBack) {
  std::set<std::string> names;
  for (const std::string& signature : kLookAlikes) {
    const auto name = BusNameForSignature(signature);
    ASSERT_TRUE(name) << signature;
    EXPECT_TRUE(IsValidWellKnownBusName(*name)) << *name;
    EXPECT_EQ(SignatureForBusName(*name), signature) << *name;
    names.insert(*name);
  }
  EXPECT_EQ(names.size(), kLookAlikes.size());
}

TEST(BusNameTest, EveryByteGetsItsOwnValidName) {
  std::set<std::string> names;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string signature(1, char(byte));
    for (const std::string& text : {signature, "a" + signature}) {
      const auto name = BusNameForSignature(text);
      ASSERT_TRUE(name) << byte;
      EXPECT_TRUE(IsValidWellKnownBusName(*name)) << *name;
      EXPECT_EQ(SignatureForBusName(*name), text) << *name;
      names.insert(*name);
    }
  }
  EXPECT_EQ(names.size(), 512u);
}

TEST(BusNameTest, SignaturesWithoutANameAreRefused) {
  EXPECT_FALSE(BusNameForSignature(""));
  // The prefix takes 21 of the 255 characters; an escaped byte takes three.
  EXPECT_TRUE(BusNameForSignature(std::string(234, 'a')));
  EXPECT_FALSE(BusNameForSignature(std::string(235, 'a')));
  EXPECT_TRUE(BusNameForSignature(std::string(78, '/')));
  EXPECT_FALSE(BusNameForSignature(std::string(79, '/')));
}

TEST(BusNameTest, OnlyCanonicalNamesMapBackToASignature) {
  const char* const kNotMapped[] = {
      "",
      "io.halvane.signature.",                  // nothing after the prefix
      "org.example.application_2Fx",            // another prefix
      "io.halvane.signature.a_2eb",             // lower-case hex
      "io.halvane.signature.a_41",              // 'A' never needs an escape
      "io.halvane.signature._2D",               // nor '-'
      "io.halvane.signature.a_2",               // escape cut short
      "io.halvane.signature.a_",                // escape cut short
      "io.halvane.signature.a_G1",              // not hex
      "io.halvane.signature.a.b",               // a second element: never made
      "io.halvane.signature.1a",                // a leading digit is always escaped
  };
  for (const char* name : kNotMapped) EXPECT_FALSE(SignatureForBusName(name)) << name;
  EXPECT_EQ(SignatureForBusName("io.halvane.signature._31a"), "1a");
}

TEST(BusNameTest, TheSignaturesOfTheProgramsAndTheirTestsAreWellFormed) {
  for (const char* signature :
       {"application/x-vnd.Halvane_Cogitron", "application/x-vnd.Halvane_Clavito",
        "application/x-vnd.Be-Scribio", "application/x-vnd.Halvane_CogitronCli",
        "application/x-vnd.Cogitron-Test-Owner", "application/a+b.1"}) {
    EXPECT_TRUE(IsApplicationSignature(signature)) << signature;
  }
}

}  // namespace
}  // namespace platform
