#pragma once
// BASIC_Reseau: the single-unit network — n input nodes, one bias node (value 1.0) and one
// ADALINE_Node, joined by n + 1 ADALINE_Link (link k from node k to the unit).
// Contract: it also is the base of the layered networks, which keep its MAJ_Valeur forms and
// its Chargement_Des_Donnees. Setting an input outside the input nodes does nothing.
// File: the network identifier on one line, then the node and link records.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "engine/base_network.h"
#include "engine/configuration.h"

class BASIC_Reseau : public Base_Network {
 public:
  // Empty network.
  BASIC_Reseau();
  // n inputs, learning rate 0.0 (n < 0 or too large: construction error, empty network).
  explicit BASIC_Reseau(int n);
  BASIC_Reseau(int n, double learning_rate);
  // Reads the file; a file that cannot be opened or read becomes Construction_Error().
  explicit BASIC_Reseau(const char* file_name);

  // Chargement_Des_Donnees(), then the unit's Run(0).
  void Run(int k) override;
  // The unit's Learn(0).
  void Learn(int k) override;
  // Identifier, then Load_Nodes_Links (n = node count − 2).
  void Lecture(std::istream& f) override;
  // Identifier line, then Save_Nodes_Links.
  void Enregistrement(std::ostream& f) const override;
  // The unit's output (the argument is not used).
  double Recup_Valeur(int i) const override;
  // Input i = v (node i's MAJ_Valeur(v, 0)) for an input node i; otherwise nothing.
  void MAJ_Valeur(double v, int i) override;
  // Input i = p's In(i) for i below p's In_Size(), within the input nodes.
  virtual void MAJ_Valeur(const Configuration* p);
  const char* Recup_Nom() const override;  // "BASIC_Reseau"
  void Creation_du_Reseau() override;
  // For the i-th own In link of the network, input i = the link's In_Value(0).
  void Chargement_Des_Donnees() override;

  double Learning_Rate() const { return learning_rate_; }

 protected:
  // Number of input nodes (those MAJ_Valeur may set).
  virtual int Input_Count() const;
  std::optional<std::string> Counts_Error(int64_t nodes, int64_t links) const override;
  // Opens the file and Lecture(f); reports a file that cannot be opened.
  void Read_File(const char* file_name);
  // Empties the network and reads the identifier that opens its file; false (with the
  // construction error set) when the file is empty or the identifier does not parse.
  bool Begin_Lecture(std::istream& f);

  double learning_rate_ = 0.0;
};
