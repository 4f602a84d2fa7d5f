/*
 * Exercises a doubly linked list of link pointers and above all its cursor: where each insertion,
 * search, step or deletion leaves it, with null meaning none. The cursor decides where Add_Node
 * inserts and what Del_Node removes, so tests place it first with Reset_To_Head, Next or Find. The
 * list owns its elements but not its links; only Del and Del_Node destroy a link, so links meant
 * for them come from new and the others are locals or members.
 */
#include "engine/llist.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/link.h"

namespace {

// A link that records its own destruction.
class Counted_Link : public Lien_Sur_Un_Reseau {
 public:
  // The counter belongs to the test and must outlive the link, since the destructor writes through
  // this pointer.
  explicit Counted_Link(int* destroyed) : Lien_Sur_Un_Reseau(1), destroyed_(destroyed) {}
  ~Counted_Link() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// The links of the list from head to tail, read through the element pointers.
std::vector<const Lien_Sur_Un_Reseau*> Order(const LList& list) {
  // Follows the elements directly, so the cursor under test does not move as it would with Next.
  std::vector<const Lien_Sur_Un_Reseau*> order;
  for (const LList::Element* e = list.Head(); e; e = e->next) order.push_back(e->link);
  return order;
}

// Checks next/previous agree and head/tail are the ends.
void Expect_Consistent(const LList& list) {
  const LList::Element* previous = nullptr;
  int count = 0;
  for (const LList::Element* e = list.Head(); e; e = e->next, ++count) {
    EXPECT_EQ(e->previous, previous);
    previous = e;
  }
  // After the loop previous is the last element, or null for an empty list, so this covers both
  // cases.
  EXPECT_EQ(list.Tail(), previous);
  EXPECT_EQ(list.Count(), count);
}

class LListTest : public ::testing::Test {
 protected:
  Lien_Sur_Un_Reseau a{1}, b{1}, c{1};
  LList list;
};

TEST_F(LListTest, NewListIsEmptyWithCursorAtNone) {
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
  EXPECT_EQ(list.Curr(), nullptr);
  EXPECT_EQ(list.Reset_To_Head(), nullptr);
}

TEST_F(LListTest, AddNodeWithCursorAtNoneAppends) {
  EXPECT_EQ(list.Add_Node(&a), 1);
  EXPECT_EQ(list.Add_Node(&b), 1);
  EXPECT_EQ(Order(list), (std::vector<const Lien_Sur_Un_Reseau*>{&a, &b}));
  // Adding with the cursor at none leaves it at none, which is why the second link is appended as
  // well and not put before the first.
  EXPECT_EQ(list.Cursor(), nullptr);
  Expect_Consistent(list);
}

TEST_F(LListTest, AddNodeWithCursorAtHeadOfOneElementInsertsBeforeIt) {
  list.Add_To_Tail(&a);
  list.Reset_To_Head();
  EXPECT_EQ(list.Add_Node(&b), 1);
  EXPECT_EQ(list.Head()->link, &b);
  EXPECT_EQ(list.Tail()->link, &a);
  EXPECT_EQ(list.Curr(), &a) << "the cursor stays where it was";
  Expect_Consistent(list);
}

TEST_F(LListTest, AddNodeInsertsJustBeforeTheCursor) {
  list.Add_To_Tail(&a);
  list.Add_To_Tail(&b);
  list.Reset_To_Head();
  list.Next();  // at b
  // The new element goes between a and b while the cursor stays on b, so repeated insertions here
  // would keep their order.
  list.Add_Node(&c);
  EXPECT_EQ(Order(list), (std::vector<const Lien_Sur_Un_Reseau*>{&a, &c, &b}));
  EXPECT_EQ(list.Curr(), &b);
  Expect_Consistent(list);
}

TEST_F(LListTest, AddToTailWithCursorInTheMiddleAppendsAndClearsTheCursor) {
  list.Add_To_Tail(&a);
  list.Add_To_Tail(&b);
  list.Add_To_Tail(&c);
  list.Reset_To_Head();
  list.Next();
  // This local is destroyed before the fixture's list, whose element still points at it. That
  // works because the list's destructor frees elements without touching the links.
  Lien_Sur_Un_Reseau d{1};
  EXPECT_EQ(list.Add_To_Tail(&d), 1);
  EXPECT_EQ(list.Tail()->link, &d);
  EXPECT_EQ(list.Cursor(), nullptr);
  EXPECT_EQ(list.Count(), 4);
  Expect_Consistent(list);
}

TEST_F(LListTest, NextWrapsFromTailToHeadAndAFullWalkEndsAtTheHead) {
  list.Add_To_Tail(&a);
  list.Add_To_Tail(&b);
  list.Add_To_Tail(&c);
  list.Reset_To_Head();
  std::vector<const Lien_Sur_Un_Reseau*> seen;
  // Curr is read before each step, so three steps visit a, b and c, and the third step wraps to
  // the head.
  for (int n = 0; n < list.Count(); ++n, list.Next()) seen.push_back(list.Curr());
  EXPECT_EQ(seen, Order(list));
  EXPECT_EQ(list.Cursor(), list.Head());
  list.Next();
  list.Next();  // at the tail
  EXPECT_EQ(list.Next(), list.Head());
}

TEST_F(LListTest, FindGivesThePositionOfTheFirstOccurrence) {
  list.Add_To_Tail(&a);
  list.Add_To_Tail(&b);
  list.Add_To_Tail(&a);
  // Positions count from 1, because 0 is the answer for a link that is not in the list.
  EXPECT_EQ(list.Find(&b), 2);
  EXPECT_EQ(list.Curr(), &b);
  EXPECT_EQ(list.Find(&a), 1);
  EXPECT_EQ(list.Cursor(), list.Head());
}

TEST_F(LListTest, FindOfAnAbsentLinkGivesZeroWithTheCursorAtNone) {
  list.Add_To_Tail(&a);
  list.Reset_To_Head();
  EXPECT_EQ(list.Find(&b), 0);
  // A failed search does not restore the cursor: it was at the head and is now at none.
  EXPECT_EQ(list.Cursor(), nullptr);
}

TEST(LListDeletion, DelNodeOfTheOnlyElementEmptiesTheListAndDestroysTheLink) {
  int destroyed = 0;
  LList list;
  // Made with new because Del_Node destroys the link along with its element.
  list.Add_To_Tail(new Counted_Link(&destroyed));
  list.Reset_To_Head();
  EXPECT_EQ(list.Del_Node(), 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
  EXPECT_EQ(list.Cursor(), nullptr);
}

TEST(LListDeletion, DelNodeWithCursorAtNoneGivesZero) {
  int destroyed = 0;
  Counted_Link link(&destroyed);
  LList list;
  list.Add_To_Tail(&link);
  EXPECT_EQ(list.Del_Node(), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(destroyed, 0);
  // Drops the element only; the link is a local and ends with the test.
  list.Clear();
}

TEST(LListDeletion, DelMendsTheNeighboursAndDestroysOnlyTheFoundLink) {
  int destroyed = 0;
  Counted_Link first(&destroyed), last(&destroyed);
  // Only the middle link is made with new, as it is the one Del destroys. The two neighbours are
  // locals that must survive.
  auto* middle = new Counted_Link(&destroyed);
  LList list;
  list.Add_To_Tail(&first);
  list.Add_To_Tail(middle);
  list.Add_To_Tail(&last);
  EXPECT_EQ(list.Del(middle), 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(Order(list), (std::vector<const Lien_Sur_Un_Reseau*>{&first, &last}));
  EXPECT_EQ(list.Cursor(), nullptr);
  Expect_Consistent(list);
  EXPECT_EQ(list.Del(middle), 0) << "absent now";
  EXPECT_EQ(list.Count(), 2);
  list.Clear();
  EXPECT_EQ(destroyed, 1) << "Clear frees elements, not links";
}

TEST(LListDeletion, DestructorFreesElementsButNotLinks) {
  int destroyed = 0;
  Counted_Link link(&destroyed);
  {
    LList list;
    // The same link may be in the list twice. Both elements are freed at the end of the block and
    // the count stays 0.
    list.Add_To_Tail(&link);
    list.Add_To_Tail(&link);
  }
  EXPECT_EQ(destroyed, 0);
}

}  // namespace
