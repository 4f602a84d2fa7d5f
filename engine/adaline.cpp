/*
 * Implements a sign unit whose learning step is driven by its own output, and the weighted link
 * that feeds it.
 */
#include "engine/adaline.h"

#include "engine/graph.h"

ADALINE_Node::ADALINE_Node() : ADALINE_Node(0.0) {}

ADALINE_Node::ADALINE_Node(double learning_rate) : Neurone_Nourrir_En_Arriere(2, 1) {
  values_.Data()[1] = learning_rate;
}

void ADALINE_Node::Learn(int) {
  errors_.Data()[0] = -2.0 * values_.Data()[0];
  const double eta = values_.Data()[1];
  // With output 1, η 0.1 and source output 1, e is -2 and the link receives -0.2. A rate of 0
  // makes every step zero.
  const double e = errors_.Data()[0];
  in_links_.Reset_To_Head();
  for (int n = 0; n < in_links_.Count(); ++n, in_links_.Next()) {
    Lien_Sur_Un_Reseau* link = in_links_.Curr();
    link->MAJ_Poids(link->In_Value(0) * eta * e);
  }
}

const char* ADALINE_Node::Recup_Nom() const { return "ADALINE_NODE"; }

ADALINE_Link::ADALINE_Link() : Lien_Sur_Un_Reseau(1) { values_.Data()[0] = Random(-1.0, 1.0); }

void ADALINE_Link::Enregistrement(std::ostream& f) const { Write_Weight_Record(f); }
void ADALINE_Link::Lecture(std::istream& f) { Read_Weight_Record(f); }
const char* ADALINE_Link::Recup_Nom() const { return "ADALINE_LINK"; }
