#include "engine/graph.h"

#include <cstdlib>

void Connect(Neurone_Sur_Un_Reseau* from, Neurone_Sur_Un_Reseau* to, Lien_Sur_Un_Reseau* link) {
  from->Create_Link_To(to, link);
}

void Connect(Neurone_Sur_Un_Reseau& from, Neurone_Sur_Un_Reseau& to, Lien_Sur_Un_Reseau& link) {
  Connect(&from, &to, &link);
}

void Connect(Neurone_Sur_Un_Reseau& from, Neurone_Sur_Un_Reseau& to, Lien_Sur_Un_Reseau* link) {
  Connect(&from, &to, link);
}

int Disconnect(Neurone_Sur_Un_Reseau* from, Neurone_Sur_Un_Reseau* to) {
  // The search reads the elements without moving the cursor, so an absent link changes nothing.
  Lien_Sur_Un_Reseau* found = nullptr;
  for (const LList::Element* e = from->Out_Links().Head(); e && !found; e = e->next)
    if (e->link && e->link->Out_Node() == to) found = e->link;
  if (!found) return 0;
  if (to->In_Links().Find(found)) to->In_Links().Unlink_Current();
  if (from->Out_Links().Find(found)) from->Out_Links().Unlink_Current();
  delete found;
  return 1;
}

double Random(double a, double b) {
  // glibc's rand() holds a lock around its state, so threads that build networks at once draw
  // from the one sequence without a race.
  const int r = std::rand();
  return a + (static_cast<double>(r % 2147483647) / 2147483647.0) * (b - a);
}
