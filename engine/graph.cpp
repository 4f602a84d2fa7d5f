#include "engine/graph.h"

#include <cstdlib>

void Connect(Neurone_Sur_Un_Reseau* from, Neurone_Sur_Un_Reseau* to, Lien_Sur_Un_Reseau* link) {
  from->Out_Links().Add_To_Tail(link);
  to->In_Links().Add_To_Tail(link);
  link->Set_In_Node(from, from->Recup_Identifiant());
  link->Set_Out_Node(to, to->Recup_Identifiant());
}

void Connect(Neurone_Sur_Un_Reseau& from, Neurone_Sur_Un_Reseau& to, Lien_Sur_Un_Reseau& link) {
  Connect(&from, &to, &link);
}

void Connect(Neurone_Sur_Un_Reseau& from, Neurone_Sur_Un_Reseau& to, Lien_Sur_Un_Reseau* link) {
  Connect(&from, &to, link);
}

int Disconnect(Neurone_Sur_Un_Reseau* from, Neurone_Sur_Un_Reseau* to) {
  LList& out = from->Out_Links();
  Lien_Sur_Un_Reseau* found = nullptr;
  out.Reset_To_Head();
  for (int n = 0; n < out.Count() && !found; ++n, out.Next())
    if (out.Curr()->Out_Node() == to) found = out.Curr();
  if (!found) return 0;
  if (to->In_Links().Find(found)) to->In_Links().Unlink_Current();
  if (out.Find(found)) out.Unlink_Current();
  delete found;
  return 1;
}

double Random(double a, double b) {
  const int r = std::rand();
  return a + (static_cast<double>(r % 2147483647) / 2147483647.0) * (b - a);
}
