#pragma once
// LList: the doubly linked list of links every node embeds (its In links and its Out links).
// Contract: positions are 1-based; the list has a cursor (an element or none). The list does not
// own the links it refers to, except that Del_Node (and Del, which uses it) destroys the link of
// the element it removes. A walk is Reset_To_Head(), then Count() times Curr() and Next();
// Next() wraps from the tail to the head, so a full walk leaves the cursor at the head.
// Every change of the list's elements also bumps an optional change counter shared with the
// network that owns the node, so the network knows when its structure was altered from outside.
#include <cstdint>

class Lien_Sur_Un_Reseau;

class LList {
 public:
  struct Element {
    Element* next = nullptr;
    Element* previous = nullptr;
    Lien_Sur_Un_Reseau* link = nullptr;
  };

  LList() = default;
  ~LList();  // Clear()
  LList(const LList&) = delete;
  LList& operator=(const LList&) = delete;

  // Inserts a new element for l: appended when the cursor is at none, else just before the
  // cursor's element (before the head when the cursor is at the head). The cursor stays where it
  // was. Gives 1; gives 0 (list unchanged, "Unable to allocate Node..." printed) when out of memory.
  int Add_Node(Lien_Sur_Un_Reseau* l);
  // Cursor to none, then Add_Node(l): appends l; the cursor stays at none.
  int Add_To_Tail(Lien_Sur_Un_Reseau* l);
  // Position (1-based) of the first element holding l, with the cursor there; 0 and cursor at
  // none when absent.
  int Find(const Lien_Sur_Un_Reseau* l);
  // Removes the cursor's element and destroys its link; cursor to none. 0 when the cursor is none.
  int Del_Node();
  // Find(l), then Del_Node(): 1 when l was found (and destroyed), 0 otherwise.
  int Del(const Lien_Sur_Un_Reseau* l);
  // Removes the cursor's element without destroying its link; cursor to none. 0 when none.
  int Unlink_Current();
  // Cursor = head (none on an empty list); gives that element.
  Element* Reset_To_Head() { current_ = head_; return current_; }
  // The link of the cursor's element, or nullptr when the cursor is at none.
  Lien_Sur_Un_Reseau* Curr() const { return current_ ? current_->link : nullptr; }
  // Cursor = next element, wrapping to the head after the tail. Needs a cursor.
  Element* Next() {
    current_ = current_->next ? current_->next : head_;
    return current_;
  }
  int Count() const { return count_; }
  // Frees every element (not the links); empty list, cursor at none.
  void Clear();

  // Read-only view for tests and direct walks.
  const Element* Head() const { return head_; }
  const Element* Tail() const { return tail_; }
  const Element* Cursor() const { return current_; }

  // Counter bumped on every change of the elements (nullptr: none).
  void Set_Change_Counter(uint64_t* counter) { change_counter_ = counter; }

 private:
  void Unlink(Element* e);
  void Changed() {
    if (change_counter_) ++*change_counter_;
  }

  Element* head_ = nullptr;
  Element* tail_ = nullptr;
  Element* current_ = nullptr;
  int32_t count_ = 0;
  uint64_t* change_counter_ = nullptr;
};
