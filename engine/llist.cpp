/*
 * Keeps a doubly linked list of links whose cursor decides where insertion and removal act. The
 * list allocates and frees its own elements, while a link is destroyed only through Del_Node.
 * Operations that alter the elements finish with Changed, which lets the counter's owner notice
 * them.
 */
#include "engine/llist.h"

#include <new>

#include "engine/engine_output.h"
#include "engine/link.h"

LList::~LList() { Clear(); }

int LList::Add_Node(Lien_Sur_Un_Reseau* l) {
  Element* e = new (std::nothrow) Element;
  if (!e) {
    engine_output::Write("Unable to allocate Node...\n");
    return 0;
  }
  e->link = l;
  // With A, B and the cursor at B, adding X gives A, X, B; with no cursor it gives A, B, X.
  if (!current_) {
    e->previous = tail_;
    if (tail_)
      tail_->next = e;
    else
      head_ = e;
    tail_ = e;
  } else {
    e->next = current_;
    e->previous = current_->previous;
    if (current_->previous)
      current_->previous->next = e;
    else
      head_ = e;
    current_->previous = e;
  }
  ++count_;
  Changed();
  return 1;
}

int LList::Add_To_Tail(Lien_Sur_Un_Reseau* l) {
  current_ = nullptr;
  return Add_Node(l);
}

int LList::Find(const Lien_Sur_Un_Reseau* l) {
  current_ = nullptr;
  int position = 1;
  for (Element* e = head_; e; e = e->next, ++position) {
    if (e->link == l) {
      current_ = e;
      return position;
    }
  }
  return 0;
}

void LList::Unlink(Element* e) {
  if (e->previous)
    e->previous->next = e->next;
  else
    head_ = e->next;
  if (e->next)
    e->next->previous = e->previous;
  else
    tail_ = e->previous;
  delete e;
  current_ = nullptr;
  --count_;
  Changed();
}

int LList::Del_Node() {
  if (!current_) return 0;
  Element* e = current_;
  // Unlink works from the element's neighbours alone, so the link can go first.
  delete e->link;
  Unlink(e);
  return 1;
}

int LList::Del(const Lien_Sur_Un_Reseau* l) { return Find(l) ? Del_Node() : 0; }

int LList::Unlink_Current() {
  if (!current_) return 0;
  Unlink(current_);
  return 1;
}

void LList::Clear() {
  const bool had_elements = head_ != nullptr;
  for (Element* e = head_; e;) {
    // The successor is saved because e cannot be read once deleted.
    Element* next = e->next;
    delete e;
    e = next;
  }
  head_ = tail_ = current_ = nullptr;
  count_ = 0;
  // Clearing an empty list alters no structure, so the counter stays put.
  if (had_elements) Changed();
}
