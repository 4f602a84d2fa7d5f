#pragma once
// Nodes of the network graph.
// Contract: a node carries a value set (element 0 is its output) and an error set (element 0 is
// the desired output before a learning step and the error term after it), an In links list
// (links arriving here, in connection order) and an Out links list (links leaving). A node never
// destroys the links its lists refer to; the network that holds it owns nodes and links.
// Identifiers come from one process-wide counter of the node family (thread-safe): the first
// node built in a process is 0, then 1, and so on. No operation checks a set index: callers keep
// every index below the size of the set it addresses.
#include <atomic>
#include <cstdint>
#include <iosfwd>

#include "engine/llist.h"
#include "engine/value_set.h"

class Lien_Sur_Un_Reseau;

// Root of the node family.
class Neurone_Sur_Un_Reseau {
 public:
  // value_count doubles of 0.0 in the value set, error_count in the error set (0: no array).
  Neurone_Sur_Un_Reseau(int32_t value_count, int32_t error_count);
  virtual ~Neurone_Sur_Un_Reseau();
  Neurone_Sur_Un_Reseau(const Neurone_Sur_Un_Reseau&) = delete;
  Neurone_Sur_Un_Reseau& operator=(const Neurone_Sur_Un_Reseau&) = delete;

  LList& In_Links() { return in_links_; }
  LList& Out_Links() { return out_links_; }
  // Appends the link to this node's Out links and to to's In links, then points the link at
  // both nodes (graph.h's Connect).
  void Create_Link_To(Neurone_Sur_Un_Reseau* to, Lien_Sur_Un_Reseau* link);

  // Does nothing here; feed-forward kinds compute value set element k.
  virtual void Run(int k);
  // Does nothing here; learning kinds update their In links.
  virtual void Learn(int k);
  // Does nothing (no kind gives it a body).
  virtual void Epoch(int e);
  // Reads the node record (identifier, value-set size and values, error-set size and values).
  // A record that ends early or holds a number that does not parse leaves the stream failed.
  virtual void Lecture(std::istream& f);
  // Writes the node record: identifier in 4 columns; size and " %.18g" values; same for errors.
  virtual void Enregistrement(std::ostream& f) const;
  // Value set element i.
  virtual double Recup_Valeur(int i) const;
  // Value set element i = v.
  virtual void MAJ_Valeur(double v, int i);
  // Error set element i.
  virtual double Get_Error(int i) const;
  // Error set element i = v (how a desired output is handed to a node).
  virtual void MAJ_Valeur_Sortie(double v, int i);
  // The kind name, "BASE_NODE" here.
  virtual const char* Recup_Nom() const;
  // Diagnostic block: identifier and name, both sets, one line per In link and per Out link.
  virtual void Print(std::ostream& f);

  int32_t Recup_Identifiant() const { return identifier_; }
  void Set_Identifiant(int32_t id) { identifier_ = id; }
  int32_t Value_Set_Size() const { return values_.Size(); }
  int32_t Error_Set_Size() const { return errors_.Size(); }
  // Direct access to the sets (no virtual call); used by the network's own walks.
  double* Value_Set() { return values_.Data(); }
  const double* Value_Set() const { return values_.Data(); }
  double* Error_Set() { return errors_.Data(); }
  const double* Error_Set() const { return errors_.Data(); }
  // Moves both sets into storage lent by the owning network (see ValueSet::Adopt_Storage) and
  // makes both link lists and both sets report their changes to `change_counter`.
  void Adopt_Storage(double* values, double* errors, uint64_t* change_counter);

  // Process-wide identifier counter of the node family: the last identifier given, −1 before
  // the first node. Each construction takes ticket + 1 atomically
  // (Take_Ticket: after the largest 32-bit value the next is the smallest).
  static std::atomic<int32_t> ticket;

 protected:
  int32_t identifier_;
  ValueSet values_;
  ValueSet errors_;
  LList in_links_;
  LList out_links_;
};

// Feed-forward node: Run(k) sets value set element k to the transfer of the weighted sum of
// its In links' source outputs, summed in list order.
class Neurone_Nourrir_En_Arriere : public Neurone_Sur_Un_Reseau {
 public:
  Neurone_Nourrir_En_Arriere(int32_t value_count, int32_t error_count)
      : Neurone_Sur_Un_Reseau(value_count, error_count) {}
  void Run(int k) override;
  const char* Recup_Nom() const override;  // "Nourrir_En_Arriere_Neurone"
  // The identity here.
  virtual double Fonction_de_Transfert(double x) { return x; }
};

// Input node: one value (set from outside with MAJ_Valeur) and one error, both 0.0.
class Neurones_En_Entree : public Neurone_Sur_Un_Reseau {
 public:
  Neurones_En_Entree() : Neurone_Sur_Un_Reseau(1, 1) {}
  const char* Recup_Nom() const override;  // "NEURONE_EN_ENTREE"
};

// Bias node: always delivers value set element 0, whatever the index; MAJ_Valeur does nothing.
// Whoever builds it sets element 0 (to 1.0) through Value_Set().
class Bias_Node : public Neurones_En_Entree {
 public:
  Bias_Node() = default;
  double Recup_Valeur(int i) const override;
  void MAJ_Valeur(double v, int i) override;
  const char* Recup_Nom() const override;  // "NEURONE_STANDARD"
};
