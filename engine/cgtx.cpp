/*
 * Computes error terms for output and hidden units and turns them into weight steps on their
 * links. An output unit starts from the error stored in it, a hidden unit from the weighted errors
 * beyond its Out links, so those errors must be ready first. The link's own step also uses a value
 * held by its Out_Node().
 */
#include "engine/cgtx.h"

#include "engine/graph.h"

const char* CGTX_Neurone::Recup_Nom() const { return "CGTX_Neurone"; }

CGTX_Neurones_Sortie::CGTX_Neurones_Sortie(double learning_rate, double momentum,
                                           int32_t value_count, int32_t error_count)
    : CGTX_Neurone(value_count, error_count) {
  // The size tests allow sets too short for a rate or momentum; Learn, however, reads element 1
  // and needs at least two values.
  if (values_.Size() > 1) values_.Data()[1] = learning_rate;
  if (values_.Size() > 2) values_.Data()[2] = momentum;
}

double CGTX_Neurones_Sortie::Calcul_Erreur(int) {
  return Delta(values_.Data()[0], errors_.Data()[0]);
}

void CGTX_Neurones_Sortie::Learn(int) {
  const double delta = Calcul_Erreur(0);
  // The delta replaces the error it was computed from, so a fresh error must be stored before the
  // next Learn.
  errors_.Data()[0] = delta;
  const double eta = values_.Data()[1];
  in_links_.Reset_To_Head();
  for (int n = 0; n < in_links_.Count(); ++n, in_links_.Next()) {
    Lien_Sur_Un_Reseau* link = in_links_.Curr();
    const double x = link->In_Value(0);
    // With x 0.5, eta 0.2 and delta 0.1 the step is 0.01. Regrouping the product could change its
    // last bits.
    link->MAJ_Poids(x * (eta * delta));
  }
}

const char* CGTX_Neurones_Sortie::Recup_Nom() const { return "CGTX_NEURONE_SORTIE"; }

double CGTX_Neurones_Caches::Calcul_Erreur(int) {
  double sum = 0.0;
  out_links_.Reset_To_Head();
  for (int n = 0; n < out_links_.Count(); ++n, out_links_.Next())
    sum += out_links_.Curr()->Weighted_Out_Error(0);
  return Delta(values_.Data()[0], sum);
}

const char* CGTX_Neurones_Caches::Recup_Nom() const { return "CGTX_NEURONE_CACHE"; }

CGTX_Laisons::CGTX_Laisons(int32_t value_count) : Lien_Sur_Un_Reseau(value_count) {
  if (values_.Size() > 0) values_.Data()[0] = Random(-1.0, 1.0);
}

void CGTX_Laisons::Enregistrement(std::ostream& f) const { Write_Weight_Record(f); }
void CGTX_Laisons::Lecture(std::istream& f) { Read_Weight_Record(f); }
const char* CGTX_Laisons::Recup_Nom() const { return "CGTX_Liaison"; }

void CGTX_Laisons::MAJ_Poids(double d) { Step(values_.Data(), d, Out_Node()->Recup_Valeur(2)); }
