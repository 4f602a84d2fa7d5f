/*
 * Checks the in-memory behaviour of Message and the path splitting of EntryRef. The tests add
 * items under a name, read them back by name and index, and look at the status codes and at what a
 * refused call leaves behind. Some send the message through Flatten and Unflatten to see that
 * order, lookup and memory accounting survive the trip. The reply tests attach a recording channel
 * with SetDelivery and follow the right to answer: it is used up by one SendReply, stays behind on
 * a copy and travels with a move.
 */
#include "platform/core/message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(MessageTest, EveryTypeReadsBackWhatWasAdded) {
  Message message('test');
  ASSERT_EQ(message.AddInt32("i32", -7), B_OK);
  ASSERT_EQ(message.AddInt64("i64", int64_t(1) << 40), B_OK);
  ASSERT_EQ(message.AddDouble("dbl", 0.45), B_OK);
  ASSERT_EQ(message.AddFloat("flt", 2.5f), B_OK);
  ASSERT_EQ(message.AddBool("yes", true), B_OK);
  ASSERT_EQ(message.AddString("str", "application/x-vnd.Halvane_Clavito"), B_OK);
  ASSERT_EQ(message.AddRect("rect", Rect{1, 2, 30, 40}), B_OK);
  ASSERT_EQ(message.AddRef("ref", EntryRef{"/home/user", "notes.txt"}), B_OK);

  int32_t i32 = 0;
  int64_t i64 = 0;
  double dbl = 0;
  float flt = 0;
  bool yes = false;
  std::string str;
  Rect rect;
  EntryRef ref;
  EXPECT_EQ(message.FindInt32("i32", &i32), B_OK);
  EXPECT_EQ(message.FindInt64("i64", &i64), B_OK);
  EXPECT_EQ(message.FindDouble("dbl", &dbl), B_OK);
  EXPECT_EQ(message.FindFloat("flt", &flt), B_OK);
  EXPECT_EQ(message.FindBool("yes", &yes), B_OK);
  EXPECT_EQ(message.FindString("str", &str), B_OK);
  EXPECT_EQ(message.FindRect("rect", &rect), B_OK);
  EXPECT_EQ(message.FindRef("ref", &ref), B_OK);
  EXPECT_EQ(i32, -7);
  EXPECT_EQ(i64, int64_t(1) << 40);
  // Exact comparison is meant: the double has to come back bit for bit, and a trip through float
  // would already change 0.45.
  EXPECT_EQ(dbl, 0.45);
  EXPECT_EQ(flt, 2.5f);
  EXPECT_TRUE(yes);
  EXPECT_EQ(str, "application/x-vnd.Halvane_Clavito");
  EXPECT_EQ(rect, (Rect{1, 2, 30, 40}));
  EXPECT_EQ(ref, (EntryRef{"/home/user", "notes.txt"}));
  EXPECT_EQ(message.what, uint32_t('test'));
}

TEST(MessageTest, StringsKeepEmbeddedNulsAndMayBeEmpty) {
  Message message;
  // The explicit length matters, as the constructor would otherwise stop at the NUL and the test
  // would only store "a".
  const std::string with_nul("a\0b", 3);
  ASSERT_EQ(message.AddString("s", with_nul), B_OK);
  ASSERT_EQ(message.AddString("s", ""), B_OK);
  std::string out;
  ASSERT_EQ(message.FindString("s", 0, &out), B_OK);
  EXPECT_EQ(out, with_nul);
  ASSERT_EQ(message.FindString("s", 1, &out), B_OK);
  EXPECT_EQ(out, "");
}

TEST(MessageTest, ItemsKeepTheOrderOfAdding) {
  Message message;
  for (int32_t value : {5, -1, 9, 0}) ASSERT_EQ(message.AddInt32("values", value), B_OK);
  for (const char* word : {"pinecrest", "riverbend", "tangerine"})
    ASSERT_EQ(message.AddString("words", word), B_OK);

  type_code type = 0;
  int32_t count = 0;
  ASSERT_EQ(message.GetInfo("values", &type, &count), B_OK);
  EXPECT_EQ(type, B_INT32_TYPE);
  EXPECT_EQ(count, 4);
  const int32_t expected[] = {5, -1, 9, 0};
  for (int32_t i = 0; i < 4; ++i) {
    int32_t value = 0;
    ASSERT_EQ(message.FindInt32("values", i, &value), B_OK);
    EXPECT_EQ(value, expected[i]) << "item " << i;
  }
  std::string word;
  ASSERT_EQ(message.FindString("words", 2, &word), B_OK);
  EXPECT_EQ(word, "tangerine");
  EXPECT_EQ(message.FieldName(0), "values");
  EXPECT_EQ(message.FieldName(1), "words");
  // An index past the last field gives an empty name rather than an error. The seven items make
  // two fields, since adding under an existing name extends that field.
  EXPECT_EQ(message.FieldName(2), "");
  EXPECT_EQ(message.CountFields(), 2);
}

TEST(MessageTest, FindReportsMissingFieldsWrongTypesAndIndexesWithoutTouchingTheValue) {
  Message message;
  ASSERT_EQ(message.AddInt32("n", 3), B_OK);
  // The 42 is a marker: it must survive the three failed calls, so callers may preset a default
  // and let a failed Find keep it.
  int32_t value = 42;
  EXPECT_EQ(message.FindInt32("absent", &value), B_NAME_NOT_FOUND);
  EXPECT_EQ(message.FindInt32("n", 1, &value), B_BAD_INDEX);
  EXPECT_EQ(message.FindInt32("n", -1, &value), B_BAD_INDEX);
  EXPECT_EQ(value, 42);
  int64_t wide = 42;
  // Numbers aren't widened: an int32 field can't be read as int64 even though the value would fit.
  EXPECT_EQ(message.FindInt64("n", &wide), B_BAD_TYPE);
  EXPECT_EQ(wide, 42);
  std::string text = "kept";
  EXPECT_EQ(message.FindString("n", &text), B_BAD_TYPE);
  EXPECT_EQ(text, "kept");
  // Both output pointers may be null, so GetInfo can serve as a plain check or fetch just one of
  // the two values.
  EXPECT_EQ(message.GetInfo("absent", nullptr, nullptr), B_NAME_NOT_FOUND);
}

TEST(MessageTest, AddingAnotherTypeToAFieldIsRefusedAndChangesNothing) {
  Message message;
  ASSERT_EQ(message.AddInt32("n", 3), B_OK);
  EXPECT_EQ(message.AddDouble("n", 3.0), B_BAD_TYPE);
  EXPECT_EQ(message.AddString("n", "3"), B_BAD_TYPE);
  int32_t count = 0;
  ASSERT_EQ(message.GetInfo("n", nullptr, &count), B_OK);
  EXPECT_EQ(count, 1);
}

TEST(MessageTest, EmptyNamesAreRefused) {
  Message message;
  // The wire format refuses an empty name too, so accepting one here would make a message that can
  // be flattened but not read back.
  EXPECT_EQ(message.AddInt32("", 1), B_BAD_VALUE);
  EXPECT_EQ(message.CountFields(), 0);
}

TEST(MessageTest, ReplaceOverwritesTheFirstItemOnly) {
  Message message;
  ASSERT_EQ(message.AddInt32("g", 0), B_OK);
  ASSERT_EQ(message.AddInt32("g", 1), B_OK);
  ASSERT_EQ(message.AddString("s", "short"), B_OK);
  ASSERT_EQ(message.AddString("s", "second"), B_OK);

  ASSERT_EQ(message.ReplaceInt32("g", -4), B_OK);
  // The new text has 24 characters where the old one had 5, so writing it over the old bytes would
  // run past the first item. Item 1 is read below to show that it is still found intact.
  ASSERT_EQ(message.ReplaceString("s", "a much longer first item"), B_OK);
  int32_t g = 0;
  ASSERT_EQ(message.FindInt32("g", 0, &g), B_OK);
  EXPECT_EQ(g, -4);
  ASSERT_EQ(message.FindInt32("g", 1, &g), B_OK);
  EXPECT_EQ(g, 1);
  std::string s;
  ASSERT_EQ(message.FindString("s", 0, &s), B_OK);
  EXPECT_EQ(s, "a much longer first item");
  ASSERT_EQ(message.FindString("s", 1, &s), B_OK);
  EXPECT_EQ(s, "second");
}

TEST(MessageTest, ReplaceFailsWithoutAnItemOfThatType) {
  Message message;
  ASSERT_EQ(message.AddInt32("g", 0), B_OK);
  EXPECT_EQ(message.ReplaceInt32("absent", 1), B_NAME_NOT_FOUND);
  EXPECT_EQ(message.ReplaceInt64("g", 1), B_BAD_TYPE);
  EXPECT_EQ(message.ReplaceString("g", "x"), B_BAD_TYPE);
  EXPECT_FALSE(message.HasField("absent"));
}

TEST(MessageTest, FixedSizeRawFieldsRefuseItemsOfAnotherSize) {
  Message message;
  const uint8_t three[3] = {1, 2, 3};
  const uint8_t four[4] = {4, 5, 6, 7};
  ASSERT_EQ(message.AddData("fixed", B_RAW_TYPE, three, 3, true), B_OK);
  ASSERT_EQ(message.AddData("fixed", B_RAW_TYPE, three, 3, true), B_OK);
  EXPECT_EQ(message.AddData("fixed", B_RAW_TYPE, four, 4, true), B_BAD_VALUE);
  // The size matches here and the type doesn't, so the error must come from the type; the line
  // before has it the other way round.
  EXPECT_EQ(message.AddData("fixed", 'OTHR', three, 3, true), B_BAD_TYPE);
  int32_t count = 0;
  ASSERT_EQ(message.GetInfo("fixed", nullptr, &count), B_OK);
  EXPECT_EQ(count, 2);

  ASSERT_EQ(message.AddData("loose", B_RAW_TYPE, three, 3, false), B_OK);
  ASSERT_EQ(message.AddData("loose", B_RAW_TYPE, four, 4, false), B_OK);
  std::span<const std::byte> item;
  ASSERT_EQ(message.FindData("loose", B_RAW_TYPE, 1, &item), B_OK);
  ASSERT_EQ(item.size(), 4u);
  EXPECT_EQ(std::memcmp(item.data(), four, 4), 0);
  ASSERT_EQ(message.FindData("fixed", B_ANY_TYPE, 1, &item), B_OK);
  ASSERT_EQ(item.size(), 3u);
  EXPECT_EQ(std::memcmp(item.data(), three, 3), 0);
  EXPECT_EQ(message.FindData("fixed", B_INT32_TYPE, 0, &item), B_BAD_TYPE);
}

TEST(MessageTest, AddDataChecksTheLayoutOfStandardTypes) {
  Message message;
  const uint8_t two[2] = {0, 0};
  const uint8_t bool_two = 2;
  const char no_nul[3] = {'a', 'b', 'c'};
  EXPECT_EQ(message.AddData("n", B_INT32_TYPE, two, 2), B_BAD_VALUE);
  EXPECT_EQ(message.AddData("b", B_BOOL_TYPE, &bool_two, 1), B_BAD_VALUE);
  EXPECT_EQ(message.AddData("s", B_STRING_TYPE, no_nul, 3, false), B_BAD_VALUE);
  EXPECT_EQ(message.AddData("r", B_RAW_TYPE, nullptr, 4), B_BAD_VALUE);
  EXPECT_EQ(message.AddData("z", B_RAW_TYPE, two, 0, true), B_BAD_VALUE);
  // The parts of a ref are ended by NULs, so a NUL inside the directory would make the item read
  // as the three parts "a", "b" and "c".
  EXPECT_EQ(message.AddRef("ref", EntryRef{std::string("a\0b", 3), "c"}), B_BAD_VALUE);
  // A refused first item must not leave an empty field behind: a field without items is bad data
  // on the wire.
  EXPECT_EQ(message.CountFields(), 0);

  // A double item holds one or more doubles: the form of the requests' vectors.
  const double vector[3] = {0.25, 0.5, 0.75};
  // Three doubles take 24 bytes; 23 isn't a multiple of 8 and is refused, as is an empty vector.
  // The full 24 bytes become one item, not three, and FindDouble reads the first double in it.
  EXPECT_EQ(message.AddData("v", B_DOUBLE_TYPE, vector, sizeof vector - 1), B_BAD_VALUE);
  EXPECT_EQ(message.AddData("v", B_DOUBLE_TYPE, vector, 0), B_BAD_VALUE);
  ASSERT_EQ(message.AddData("v", B_DOUBLE_TYPE, vector, sizeof vector), B_OK);
  std::span<const std::byte> item;
  ASSERT_EQ(message.FindData("v", B_DOUBLE_TYPE, 0, &item), B_OK);
  EXPECT_EQ(item.size(), sizeof vector);
  double first = 0;
  ASSERT_EQ(message.FindDouble("v", &first), B_OK);
  EXPECT_EQ(first, 0.25);
  Message copy;
  std::vector<std::byte> flat = message.Flatten();
  ASSERT_EQ(Message::Unflatten(flat, &copy), B_OK);
  ASSERT_EQ(copy.FindData("v", B_DOUBLE_TYPE, 0, &item), B_OK);
  EXPECT_EQ(std::memcmp(item.data(), vector, sizeof vector), 0);
  message.RemoveField("v");

  const int32_t value = 77;
  ASSERT_EQ(message.AddData("n", B_INT32_TYPE, &value, sizeof value), B_OK);
  int32_t out = 0;
  ASSERT_EQ(message.FindInt32("n", &out), B_OK);
  EXPECT_EQ(out, 77);
}

TEST(MessageTest, RemoveFieldAndMakeEmpty) {
  Message message('abcd');
  ASSERT_EQ(message.AddInt32("a", 1), B_OK);
  ASSERT_EQ(message.AddInt32("b", 2), B_OK);
  EXPECT_EQ(message.RemoveField("a"), B_OK);
  EXPECT_EQ(message.RemoveField("a"), B_NAME_NOT_FOUND);
  // Removal closes the gap, so an index into the fields taken before it may afterwards name
  // another field.
  EXPECT_EQ(message.FieldName(0), "b");
  message.MakeEmpty();
  EXPECT_EQ(message.CountFields(), 0);
  EXPECT_EQ(message.what, uint32_t('abcd'));
}

// Stands in for the transport. It stores a copy of each reply, so a test can look at the reply
// after SendReply has returned, and it reports success every time.
class RecordingChannel : public ReplyChannel {
 public:
  status_t Send(const Message& reply) override {
    replies.push_back(reply);
    return B_OK;
  }
  std::vector<Message> replies;
};

TEST(MessageTest, FieldsKeepTheirOrderAndAreFoundByNameAfterRemovalsCopiesAndReading) {
  Message message('test');
  for (int32_t f = 0; f < 1000; ++f) ASSERT_EQ(message.AddInt32("f" + std::to_string(f), f), B_OK);
  // One removal from the middle and one from the front, so later fields move by different amounts.
  // Positions 0 to 8 then hold f1 to f9, and position 9 holds f11 because f10 is gone. Lookup by
  // name has to follow these moves.
  ASSERT_EQ(message.RemoveField("f10"), B_OK);
  ASSERT_EQ(message.RemoveField("f0"), B_OK);
  Message copy;
  // Copies, flattens and reads in one go; the loop then holds the result to the same expectations
  // as the message the fields were removed from.
  ASSERT_EQ(Message::Unflatten(Message(message).Flatten(), &copy), B_OK);
  for (const Message* m : {&message, &copy}) {
    ASSERT_EQ(m->CountFields(), 998);
    EXPECT_EQ(m->FieldName(0), "f1");
    EXPECT_EQ(m->FieldName(9), "f11");
    int32_t value = -1;
    EXPECT_EQ(m->FindInt32("f999", &value), B_OK);
    EXPECT_EQ(value, 999);
    EXPECT_EQ(m->FindInt32("f11", &value), B_OK);
    EXPECT_EQ(value, 11);
    EXPECT_FALSE(m->HasField("f10"));
  }
  // A field added after a removal is found and flattened last.
  ASSERT_EQ(message.AddInt32("f10", 10), B_OK);
  EXPECT_EQ(message.FieldName(message.CountFields() - 1), "f10");
  message.MakeEmpty();
  EXPECT_FALSE(message.HasField("f1"));
}

TEST(MessageTest, MemoryBytesCountTheBookkeepingOfEmptyItems) {
  // Each empty item travels as 4 bytes and is kept as the 8-byte end of its item.
  Message empty('less');
  constexpr int kItems = 100000;
  for (int i = 0; i < kItems; ++i) ASSERT_EQ(empty.AddData("x", B_RAW_TYPE, "", 0, false), B_OK);
  Message read;
  ASSERT_EQ(Message::Unflatten(empty.Flatten(), &read), B_OK);
  // With 8-byte size_t the 100000 items need 800000 bytes in memory against 400000 on the wire, so
  // a limit based on wire size alone would undercount. The upper bound leaves 1024 bytes for the
  // name and the rest of the bookkeeping.
  EXPECT_GE(read.MemoryBytes(), size_t(kItems) * sizeof(size_t));
  EXPECT_LE(read.MemoryBytes(), size_t(kItems) * sizeof(size_t) + 1024);
  // Each field costs its own bookkeeping, beyond its name and item.
  Message wide('thin');
  for (int f = 0; f < 1000; ++f) ASSERT_EQ(wide.AddBool("b" + std::to_string(f), true), B_OK);
  // Names and values add up to just 4890 bytes, since a name has at most four characters and a
  // bool takes one byte. Reaching 64000 therefore requires that the cost of the field records is
  // counted.
  EXPECT_GE(wide.MemoryBytes(), size_t(1000) * 64);
}

TEST(MessageTest, TheFieldCountOfAFlattenedMessageIsReadFromItsHeaderAlone) {
  Message message('thin');
  message.AddInt32("a", 1);
  message.AddInt32("b", 2);
  std::vector<std::byte> flat = message.Flatten();
  // The count occupies bytes 12 to 15, so 16 bytes are enough even though the fields are cut off,
  // while 15 bytes lose its last byte.
  EXPECT_EQ(Message::FlattenedFieldCount(std::span(flat).first(16)), 2u);
  EXPECT_EQ(Message::FlattenedFieldCount(std::span(flat).first(15)), std::nullopt);
  flat[0] = std::byte{'X'};
  EXPECT_EQ(Message::FlattenedFieldCount(flat), std::nullopt);
}

TEST(MessageTest, CopyCarriesCodeFieldsAndSenderButNotTheReply) {
  auto channel = std::make_shared<RecordingChannel>();
  Message original('thin');
  ASSERT_EQ(original.AddString("signature_app", "application/x-vnd.Halvane_Clavito"), B_OK);
  original.SetDelivery(":1.42", channel);

  Message copy(original);
  EXPECT_EQ(copy.what, original.what);
  EXPECT_EQ(copy.ReturnAddress(), ":1.42");
  std::string owner;
  ASSERT_EQ(copy.FindString("signature_app", &owner), B_OK);
  EXPECT_EQ(owner, "application/x-vnd.Halvane_Clavito");
  // Only one message may hold the right to reply, or a request could be answered twice. The copy
  // keeps the sender's address but its SendReply fails without reaching the channel.
  EXPECT_FALSE(copy.IsSourceWaiting());
  EXPECT_EQ(copy.SendReply('rslt'), B_BAD_VALUE);

  Message assigned;
  assigned = original;
  EXPECT_FALSE(assigned.IsSourceWaiting());

  // Changing the copy must not show in the original, which also keeps its own right to reply after
  // being copied twice.
  ASSERT_EQ(copy.AddInt32("extra", 1), B_OK);
  EXPECT_FALSE(original.HasField("extra"));
  EXPECT_TRUE(original.IsSourceWaiting());
  EXPECT_TRUE(channel->replies.empty());
}

TEST(MessageTest, TheOneReplyGoesThroughTheChannelOnce) {
  auto channel = std::make_shared<RecordingChannel>();
  Message request('less');
  EXPECT_FALSE(request.IsSourceWaiting());
  EXPECT_EQ(request.SendReply('rslt'), B_BAD_VALUE);
  request.SetDelivery(":1.7", channel);
  ASSERT_TRUE(request.IsSourceWaiting());

  Message reply('rslt');
  ASSERT_EQ(reply.AddString("GetIt", "yes"), B_OK);
  EXPECT_EQ(request.SendReply(reply), B_OK);
  EXPECT_FALSE(request.IsSourceWaiting());
  // The first reply used up the channel, so a second attempt fails just like one made before
  // SetDelivery.
  EXPECT_EQ(request.SendReply('rslt'), B_BAD_VALUE);
  ASSERT_EQ(channel->replies.size(), 1u);
  EXPECT_EQ(channel->replies[0].what, uint32_t('rslt'));
  EXPECT_TRUE(channel->replies[0].HasField("GetIt"));
}

TEST(MessageTest, MovingKeepsTheReply) {
  auto channel = std::make_shared<RecordingChannel>();
  Message request('less');
  request.SetDelivery(":1.7", channel);
  // A move hands over the right to reply, so a request can be passed on to other code and answered
  // there.
  Message moved(std::move(request));
  EXPECT_TRUE(moved.IsSourceWaiting());
  EXPECT_EQ(moved.SendReply('rslt'), B_OK);
  EXPECT_EQ(channel->replies.size(), 1u);
}

TEST(EntryRefTest, SplitsAndJoinsPaths) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* joined;
  };
  // The split is at the last slash. A trailing slash is dropped first, so "/a/b/" comes back as
  // "/a/b". The root keeps "/" as its directory, and joining it with "c" must give "/c" and not
  // "//c". A bare leaf has an empty directory and is joined without a slash, which keeps it
  // relative.
  const Case cases[] = {
      {"/a/b/c", "/a/b", "c", "/a/b/c"},
      {"/c", "/", "c", "/c"},
      {"/a/b/", "/a", "b", "/a/b"},
      {"leaf", "", "leaf", "leaf"},
      {"/", "/", "", "/"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const EntryRef ref = EntryRef::FromPath(c.path);
    EXPECT_EQ(ref.directory, c.directory) << c.path;
    EXPECT_EQ(ref.name, c.name) << c.path;
    EXPECT_EQ(ref.Path(), c.joined) << c.path;
  }
}

}  // namespace
}  // namespace platform
