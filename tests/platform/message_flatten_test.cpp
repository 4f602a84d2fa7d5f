/*
 * Checks the flattened form of a message from both sides: what Flatten writes, and what Unflatten
 * accepts or refuses. EveryTypeMessage supplies one rich message for the round trip, the
 * truncations and the bit flips, and ExpectSameFields compares two messages item by item. Wire
 * spells out bytes by hand, both for the exact expected layout and for malformed input. The last
 * tests hold an AllocationProbe around Unflatten, so that a count or size claimed by the input
 * cannot drive memory use beyond a multiple of the input's real length.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "allocation_probe.h"
#include "platform/core/message.h"

namespace platform {
namespace {

// Builds wire input by hand, little-endian, for inputs Flatten would never produce.
class Wire {
 public:
  Wire& U8(uint8_t v) {
    bytes.push_back(std::byte(v));
    return *this;
  }
  // Low byte first; U32 builds on this, so U32(0x01020304) appends 04 03 02 01.
  Wire& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
  Wire& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
  // Appends the characters alone: the caller writes the length before them and, for a string item,
  // the terminating zero after them.
  Wire& Text(std::string_view text) {
    for (char c : text) U8(uint8_t(c));
    return *this;
  }
  // The 16 bytes every message starts with: magic (4), version (2), reserved bits (2), code (4)
  // and field count (4). The count is written as given, so it may disagree with the fields that
  // follow.
  Wire& Header(uint32_t what, uint32_t field_count) {
    return Text("CGMS").U16(1).U16(0).U32(what).U32(field_count);
  }
  // Each builder step returns a reference, so `.bytes` at the end of a chain is copied out before
  // the temporary Wire is destroyed.
  std::vector<std::byte> bytes;
};

// Ten fields, several with more than one item, so that the order of items counts as well as their
// values. The values include the edges: an id that needs 64 bits, an empty string, an empty ref
// and a raw item of no bytes.
Message EveryTypeMessage() {
  Message message('less');
  EXPECT_EQ(message.AddInt32("layers", 17), B_OK);
  EXPECT_EQ(message.AddInt32("layers", 8), B_OK);
  EXPECT_EQ(message.AddInt32("layers", 1), B_OK);
  EXPECT_EQ(message.AddInt64("id", -(int64_t(1) << 50)), B_OK);
  EXPECT_EQ(message.AddDouble("rate", 0.45), B_OK);
  EXPECT_EQ(message.AddDouble("rate", -1e300), B_OK);
  EXPECT_EQ(message.AddFloat("f", -0.125f), B_OK);
  EXPECT_EQ(message.AddBool("flag", true), B_OK);
  EXPECT_EQ(message.AddBool("flag", false), B_OK);
  EXPECT_EQ(message.AddString("signature_app", "application/x-vnd.Halvane_Clavito"), B_OK);
  EXPECT_EQ(message.AddString("signature_app", ""), B_OK);
  EXPECT_EQ(message.AddRect("frame", Rect{10, 20, 310.5f, 220}), B_OK);
  EXPECT_EQ(message.AddRef("refs", EntryRef{"/tmp", "doc.txt"}), B_OK);
  EXPECT_EQ(message.AddRef("refs", EntryRef{}), B_OK);
  // Zero and high-bit bytes would show a reader that treats raw data as text or as signed
  // characters.
  const uint8_t fixed[2][3] = {{1, 2, 3}, {0xff, 0, 0x80}};
  EXPECT_EQ(message.AddData("fixed", 'ABCD', fixed[0], 3, true), B_OK);
  EXPECT_EQ(message.AddData("fixed", 'ABCD', fixed[1], 3, true), B_OK);
  const uint8_t loose[5] = {9, 8, 7, 6, 5};
  EXPECT_EQ(message.AddData("loose", B_RAW_TYPE, loose, 5, false), B_OK);
  EXPECT_EQ(message.AddData("loose", B_RAW_TYPE, loose, 0, false), B_OK);
  return message;
}

// Fields are matched by position, so their order must agree too. A failed ASSERT leaves only this
// function; the calling test goes on.
void ExpectSameFields(const Message& a, const Message& b) {
  EXPECT_EQ(a.what, b.what);
  ASSERT_EQ(a.CountFields(), b.CountFields());
  for (int32_t f = 0; f < a.CountFields(); ++f) {
    const std::string name = a.FieldName(f);
    EXPECT_EQ(b.FieldName(f), name);
    type_code type_a = 0, type_b = 0;
    int32_t count_a = 0, count_b = 0;
    ASSERT_EQ(a.GetInfo(name, &type_a, &count_a), B_OK);
    ASSERT_EQ(b.GetInfo(name, &type_b, &count_b), B_OK) << name;
    EXPECT_EQ(type_a, type_b) << name;
    // The loop below uses one count for both messages, so a difference has to stop here.
    ASSERT_EQ(count_a, count_b) << name;
    for (int32_t i = 0; i < count_a; ++i) {
      std::span<const std::byte> item_a, item_b;
      ASSERT_EQ(a.FindData(name, type_a, i, &item_a), B_OK);
      ASSERT_EQ(b.FindData(name, type_b, i, &item_b), B_OK);
      ASSERT_EQ(item_a.size(), item_b.size()) << name << "[" << i << "]";
      // Comparing bytes rather than values holds floating-point items to the exact bit pattern.
      EXPECT_EQ(std::memcmp(item_a.data(), item_b.data(), item_a.size()), 0) << name;
    }
  }
}

TEST(MessageFlattenTest, RoundTripKeepsEveryTypeAndItem) {
  const Message original = EveryTypeMessage();
  Message copy;
  ASSERT_EQ(Message::Unflatten(original.Flatten(), &copy), B_OK);
  ExpectSameFields(original, copy);

  double rate = 0;
  ASSERT_EQ(copy.FindDouble("rate", 1, &rate), B_OK);
  EXPECT_EQ(rate, -1e300);
  EntryRef ref;
  ASSERT_EQ(copy.FindRef("refs", 0, &ref), B_OK);
  EXPECT_EQ(ref, (EntryRef{"/tmp", "doc.txt"}));
  Rect frame;
  ASSERT_EQ(copy.FindRect("frame", &frame), B_OK);
  EXPECT_EQ(frame, (Rect{10, 20, 310.5f, 220}));
  // A fixed-size field stays fixed-size after the trip.
  const uint8_t other_size[4] = {};
  EXPECT_EQ(copy.AddData("fixed", 'ABCD', other_size, 4, true), B_BAD_VALUE);
  // Equal bytes also show that the refused 4-byte item above left the copy unchanged.
  EXPECT_EQ(copy.Flatten(), original.Flatten());
}

TEST(MessageFlattenTest, EmptyMessageRoundTrips) {
  Message copy('xxxx');
  // Unflatten must replace the target's content, not add to it: this field has to be gone
  // afterwards.
  ASSERT_EQ(copy.AddInt32("stale", 1), B_OK);
  ASSERT_EQ(Message::Unflatten(Message('rslt').Flatten(), &copy), B_OK);
  EXPECT_EQ(copy.what, uint32_t('rslt'));
  EXPECT_EQ(copy.CountFields(), 0);
}

TEST(MessageFlattenTest, LayoutIsTheDocumentedOne) {
  Message message('less');
  ASSERT_EQ(message.AddInt32("n", 0x01020304), B_OK);
  ASSERT_EQ(message.AddString("s", "ab"), B_OK);
  // A fixed-size field gives its item size once, after the count; a variable one gives a size
  // before each item. The string's size is 3 because "ab" is counted with its terminating zero.
  // The whole comes to 16 + 22 + 21 = 59 bytes.
  const std::vector<std::byte> expected =
      Wire()
          .Header('less', 2)
          .U32(1).Text("n").U32(B_INT32_TYPE).U8(1).U32(1).U32(4).U32(0x01020304)
          .U32(1).Text("s").U32(B_STRING_TYPE).U8(0).U32(1).U32(3).Text("ab").U8(0)
          .bytes;
  EXPECT_EQ(message.Flatten(), expected);
}

// The size arithmetic others use to bound a message before they build it is the layout's.
TEST(MessageFlattenTest, TheFlattenedSizesAddUpToTheFlattenedMessage) {
  Message message('thok');
  for (int i = 0; i < 5; ++i) ASSERT_EQ(message.AddDouble("doubles", 0.5 * i), B_OK);
  ASSERT_EQ(message.AddInt32("one", 7), B_OK);
  for (const char* text : {"", "ab", "a longer text"}) ASSERT_EQ(message.AddString("texts", text), B_OK);
  // The third argument is the payload of all items together, without their size prefixes. By the
  // layout the sum is 16 + 64 + 24 + 48 = 152 bytes; "texts" takes 4+5 for the name, 4+1+4 for
  // type, flag and count, 3*4 for the item sizes and 18 for the text.
  const size_t expected = Message::kFlattenedHeaderSize +
                          Message::FlattenedFieldSize("doubles", 5, 5 * sizeof(double), true) +
                          Message::FlattenedFieldSize("one", 1, sizeof(int32_t), true) +
                          // Each string item ends with its terminating zero.
                          Message::FlattenedFieldSize("texts", 3, 1 + 3 + 14, false);
  EXPECT_EQ(message.Flatten().size(), expected);
  EXPECT_EQ(Message('rslt').Flatten().size(), Message::kFlattenedHeaderSize);
}

TEST(MessageFlattenTest, EveryTruncationIsBadDataAndLeavesTheTargetAlone) {
  const std::vector<std::byte> whole = EveryTypeMessage().Flatten();
  for (size_t size = 0; size < whole.size(); ++size) {
    // A fresh target for each prefix, so that a partial change made by one failed read cannot hide
    // behind another.
    Message target('keep');
    ASSERT_EQ(target.AddInt32("mine", 1), B_OK);
    ASSERT_EQ(Message::Unflatten(std::span(whole).first(size), &target), B_BAD_DATA)
        << "prefix of " << size << " bytes";
    EXPECT_EQ(target.what, uint32_t('keep'));
    EXPECT_TRUE(target.HasField("mine"));
  }
}

TEST(MessageFlattenTest, BitFlipsAreRefusedOrGiveACanonicalMessage) {
  const std::vector<std::byte> whole = EveryTypeMessage().Flatten();
  for (size_t bit = 0; bit < whole.size() * 8; ++bit) {
    std::vector<std::byte> flipped = whole;
    // Bit 69, for example, is bit 5 of byte 8, the lowest byte of the message code.
    flipped[bit / 8] ^= std::byte(1u << (bit % 8));
    Message out;
    const status_t status = Message::Unflatten(flipped, &out);
    // A changed field count can never fit: the message has 10 fields, so 11 asks for one past the
    // end and 8 leaves bytes over.
    if (bit < 8 * 8 || (bit >= 12 * 8 && bit < 16 * 8)) {
      EXPECT_EQ(status, B_BAD_DATA) << "header bit " << bit;  // magic, version, field count
    } else if (bit >= 8 * 8 && bit < 12 * 8) {
      // The code is free for the application to choose, so a flip there gives another valid
      // message.
      EXPECT_EQ(status, B_OK) << "code bit " << bit;
    }
    // Past the header both outcomes are legitimate: a flip inside a number gives another number,
    // while one in a length usually breaks the structure.
    ASSERT_TRUE(status == B_OK || status == B_BAD_DATA) << "bit " << bit;
    // Whatever is accepted is read exactly: it flattens back to the same bytes.
    if (status == B_OK) {
      EXPECT_EQ(out.Flatten(), flipped) << "bit " << bit;
    }
  }
}

TEST(MessageFlattenTest, MalformedInputsAreBadData) {
  struct Case {
    const char* what;
    std::vector<std::byte> bytes;
  };
  // A variable raw item of zero bytes is legal, as EveryTypeMessage shows, so "empty name" and
  // "duplicate field" are refused for the name and the repetition, not for their empty items. The
  // 12-byte double is refused because 12 is not a multiple of 8.
  const Case cases[] = {
      {"wrong magic", Wire().Text("CGMX").U16(1).U16(0).U32(0).U32(0).bytes},
      {"unknown version", Wire().Text("CGMS").U16(2).U16(0).U32(0).U32(0).bytes},
      {"reserved bits set", Wire().Text("CGMS").U16(1).U16(1).U32(0).U32(0).bytes},
      {"trailing bytes", Wire().Header(0, 0).U8(0).bytes},
      {"empty name",
       Wire().Header(0, 1).U32(0).U32(B_RAW_TYPE).U8(0).U32(1).U32(0).bytes},
      {"zero items",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_RAW_TYPE).U8(0).U32(0).U32(0).bytes},
      {"unknown flag",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_RAW_TYPE).U8(2).U32(1).U32(0).bytes},
      {"fixed item size zero",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_RAW_TYPE).U8(1).U32(1).U32(0).bytes},
      {"int32 of 2 bytes",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_INT32_TYPE).U8(1).U32(1).U32(2).U16(0).bytes},
      {"double vector of 12 bytes",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_DOUBLE_TYPE).U8(1).U32(1).U32(12)
           .U32(0).U32(0).U32(0).bytes},
      {"bool of value 2",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_BOOL_TYPE).U8(1).U32(1).U32(1).U8(2).bytes},
      {"string without NUL",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_STRING_TYPE).U8(0).U32(1).U32(2).Text("ab").bytes},
      {"ref with one part",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_REF_TYPE).U8(0).U32(1).U32(2).Text("a").U8(0).bytes},
      {"duplicate field",
       Wire()
           .Header(0, 2)
           .U32(1).Text("a").U32(B_RAW_TYPE).U8(0).U32(1).U32(0)
           .U32(1).Text("a").U32(B_RAW_TYPE).U8(0).U32(1).U32(0)
           .bytes},
  };
  for (const Case& c : cases) {
    Message out;
    EXPECT_EQ(Message::Unflatten(c.bytes, &out), B_BAD_DATA) << c.what;
  }
}

TEST(MessageFlattenTest, OversizedCountsAreBadDataWithoutBigAllocations) {
  struct Case {
    const char* what;
    std::vector<std::byte> bytes;
  };
  const std::string padding(64, 'x');
  // The 64 bytes of padding give a reader something to go on with after the false number. Four
  // fields just miss fitting: the smallest field takes 17 bytes (4+1 name, 4 type, 1 flag, 4
  // count, 4 for an empty item's size), and 4*17 = 68. The product 0x10000 * 0x10000 is 2^32,
  // which becomes 0 in 32 bits and would pass a size check done in that width.
  const Case cases[] = {
      {"field count", Wire().Header(0, 0xffffffff).Text(padding).bytes},
      {"field count just over what fits", Wire().Header(0, 4).Text(padding).bytes},
      {"name length",
       Wire().Header(0, 1).U32(0xfffffff0).Text(padding).bytes},
      {"fixed item count",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_RAW_TYPE).U8(1).U32(0x7fffffff).U32(1)
           .Text(padding).bytes},
      {"fixed item size",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_RAW_TYPE).U8(1).U32(2).U32(0xffffffff)
           .Text(padding).bytes},
      {"count times size overflows 32 bits",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_RAW_TYPE).U8(1).U32(0x10000).U32(0x10000)
           .Text(padding).bytes},
      {"variable item count",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_RAW_TYPE).U8(0).U32(0x7fffffff)
           .Text(padding).bytes},
      {"item count above int32",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_RAW_TYPE).U8(0).U32(0x80000000)
           .Text(padding).bytes},
      {"variable item size",
       Wire().Header(0, 1).U32(1).Text("a").U32(B_RAW_TYPE).U8(0).U32(1).U32(0xffffffff)
           .Text(padding).bytes},
  };
  for (const Case& c : cases) {
    Message out;
    // Made after the input and the target, so that building them is not counted.
    platform_test::AllocationProbe probe;
    EXPECT_EQ(Message::Unflatten(c.bytes, &out), B_BAD_DATA) << c.what;
    // The bound follows the bytes really present, not the number they claim: an 80-byte input
    // allows a largest request of 16*80 + 256 = 1536 bytes.
    EXPECT_LE(probe.Largest(), 16 * c.bytes.size() + 256) << c.what;
  }
}

TEST(MessageFlattenTest, AllocationStaysInProportionToTheInput) {
  // Many one-byte fixed items: the cheapest items the format has.
  Message message;
  for (int i = 0; i < 4096; ++i) {
    const uint8_t byte = uint8_t(i);
    ASSERT_EQ(message.AddData("bytes", B_RAW_TYPE, &byte, 1, true), B_OK);
  }
  // Variable items cost more on the wire: each "w" takes 6 bytes, 4 for its size and 2 for the
  // letter and its zero. The whole message is 16 + 4118 + 6162 = 10296 bytes.
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(message.AddString("words", "w"), B_OK);
  const std::vector<std::byte> bytes = message.Flatten();
  Message out;
  platform_test::AllocationProbe probe;
  ASSERT_EQ(Message::Unflatten(bytes, &out), B_OK);
  EXPECT_GT(probe.Total(), bytes.size() / 2);  // the probe sees the items being stored
  // The sum of all requests is bounded here, not just the largest, so many small allocations or
  // repeated regrowth count too: at most 82368 bytes for this input.
  EXPECT_LE(probe.Total(), 8 * bytes.size());
}

}  // namespace
}  // namespace platform
