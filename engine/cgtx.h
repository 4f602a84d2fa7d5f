#pragma once
// Node and link kinds of the backpropagation network.
// Contract: CGTX_Neurone transfers with the logistic function 1 / (1 + e^(−x)). Hidden and
// output nodes hold [output, learning rate η, momentum α] and [desired output, then error term δ].
// An output node's δ = v(1 − v)(t − v); a hidden node's δ = v(1 − v)·S with S the sum, over its
// Out links in list order, of the link's current weight times the error term of the node it
// reaches. A node's Learn sets δ, then for each In link in list order applies d = x·(η·δ) with
// x the source output. CGTX_Laisons keeps [weight w, previous step p]; MAJ_Poids(d) reads α
// from its Out node, then w = w + (d + α·p) and p = d (the raw step). A fresh link's weight is
// Random(-1, 1) and its previous step 0.0.
#include <cmath>
#include <cstdint>

#include "engine/link.h"
#include "engine/node.h"

class CGTX_Neurone : public Neurone_Nourrir_En_Arriere {
 public:
  CGTX_Neurone(int32_t value_count, int32_t error_count)
      : Neurone_Nourrir_En_Arriere(value_count, error_count) {}
  double Fonction_de_Transfert(double x) override { return Logistic(x); }
  const char* Recup_Nom() const override;  // "CGTX_Neurone"
  static double Logistic(double x) {
    const double e = std::exp(-x);
    return 1.0 / (1.0 + e);
  }
};

// Output node: value set element 1 = learning rate, element 2 = momentum.
class CGTX_Neurones_Sortie : public CGTX_Neurone {
 public:
  CGTX_Neurones_Sortie(double learning_rate, double momentum, int32_t value_count,
                       int32_t error_count);
  // δ = v(1 − v)(t − v), t the desired output in error set element 0.
  virtual double Calcul_Erreur(int k);
  // Error set element 0 = Calcul_Erreur(0), then one weight step per In link in list order.
  void Learn(int k) override;
  const char* Recup_Nom() const override;  // "CGTX_NEURONE_SORTIE"
  static double Delta(double v, double t) { return v * (1.0 - v) * (t - v); }
};

// Hidden node: its error term sums the weighted error terms of the nodes it feeds.
class CGTX_Neurones_Caches : public CGTX_Neurones_Sortie {
 public:
  using CGTX_Neurones_Sortie::CGTX_Neurones_Sortie;
  double Calcul_Erreur(int k) override;
  const char* Recup_Nom() const override;  // "CGTX_NEURONE_CACHE"
  static double Delta(double v, double s) { return v * (1.0 - v) * s; }
};

class CGTX_Laisons : public Lien_Sur_Un_Reseau {
 public:
  // value_count values (the network uses 2): weight Random(-1, 1), the rest 0.0.
  explicit CGTX_Laisons(int32_t value_count);
  // One line: identifier (4 columns), weight, In node id (4 columns), Out node id (4 columns).
  void Enregistrement(std::ostream& f) const override;
  // Reads identifier and weight; reads and ignores the two node identifiers.
  void Lecture(std::istream& f) override;
  const char* Recup_Nom() const override;  // "CGTX_Liaison"
  // Momentum update: α = Out node's Recup_Valeur(2); w = w + (d + α·p); p = d.
  void MAJ_Poids(double d) override;
  // The same arithmetic, given α, on a [w, p] pair; shared with the network's direct walks.
  static void Step(double* wp, double d, double alpha) {
    wp[0] = wp[0] + (d + alpha * wp[1]);
    wp[1] = d;
  }
};
