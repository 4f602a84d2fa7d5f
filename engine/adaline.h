#pragma once
// ADALINE node and link: a single sign unit and its links.
// Contract: ADALINE_Node holds [output, learning rate η] and one error; it transfers with the
// sign (−1.0 when x < 0, else +1.0). Its Learn sets error element 0 = −2 × output, then for each
// In link in list order MAJ_Poids(x × η × e) with x the source output. ADALINE_Link has one
// value, the weight Random(-1, 1), updates without momentum and writes the one-line record.
#include "engine/link.h"
#include "engine/node.h"

class ADALINE_Node : public Neurone_Nourrir_En_Arriere {
 public:
  ADALINE_Node();
  explicit ADALINE_Node(double learning_rate);
  double Fonction_de_Transfert(double x) override { return x < 0 ? -1.0 : 1.0; }
  void Learn(int k) override;
  const char* Recup_Nom() const override;  // "ADALINE_NODE"
};

class ADALINE_Link : public Lien_Sur_Un_Reseau {
 public:
  ADALINE_Link();
  void Enregistrement(std::ostream& f) const override;
  void Lecture(std::istream& f) override;
  const char* Recup_Nom() const override;  // "ADALINE_LINK"
};
