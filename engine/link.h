#pragma once
// Links of the network graph.
// Contract: a link carries a value set whose element 0 is the weight, and points to its In node
// (the node it leaves) and its Out node (the node it reaches); it owns neither. Identifiers come
// from the link family's own process-wide counter (thread-safe), first link 0. The node
// accessors reached through a link are virtual, so a link leaving a Bias_Node always delivers
// that node's element 0. No operation checks a set index.
#include <atomic>
#include <cstdint>
#include <iosfwd>

#include "engine/value_set.h"

class Neurone_Sur_Un_Reseau;

class Lien_Sur_Un_Reseau {
 public:
  // value_count doubles of 0.0 (0: no array); not connected.
  explicit Lien_Sur_Un_Reseau(int32_t value_count);
  virtual ~Lien_Sur_Un_Reseau();
  Lien_Sur_Un_Reseau(const Lien_Sur_Un_Reseau&) = delete;
  Lien_Sur_Un_Reseau& operator=(const Lien_Sur_Un_Reseau&) = delete;

  // Base record, two lines: identifier; value-set size then " %.18g" per value.
  virtual void Enregistrement(std::ostream& f) const;
  // Reads the base record into a new value set; a bad record leaves the stream failed.
  virtual void Lecture(std::istream& f);
  virtual double Recup_Valeur(int i) const;
  virtual void MAJ_Valeur(double v, int i);
  // In node = n; the identifier argument is not kept.
  virtual void Set_In_Node(Neurone_Sur_Un_Reseau* n, int id);
  // Out node = n; the identifier argument is not kept.
  virtual void Set_Out_Node(Neurone_Sur_Un_Reseau* n, int id);
  virtual Neurone_Sur_Un_Reseau* In_Node() const;
  virtual Neurone_Sur_Un_Reseau* Out_Node() const;
  virtual const char* Recup_Nom() const;  // "BASE_LINK"
  // weight = weight + d.
  virtual void MAJ_Poids(double d);
  virtual double In_Value(int i) const;    // In node's Recup_Valeur(i)
  virtual double Out_Value(int i) const;   // Out node's Recup_Valeur(i)
  virtual double In_Error(int i) const;    // In node's Get_Error(i)
  virtual double Out_Error(int i) const;   // Out node's Get_Error(i)
  virtual double Weighted_In_Value(int i) const;   // In_Value(i) × weight
  virtual double Weighted_Out_Value(int i) const;  // Out_Value(i) × weight
  virtual double Weighted_In_Error(int i) const;   // In_Error(i) × weight
  virtual double Weighted_Out_Error(int i) const;  // Out_Error(i) × weight
  virtual int Get_Set_Size() const;                // value-set size
  virtual void Epoch(int e);                       // nothing

  int32_t Recup_Identifiant() const { return identifier_; }
  void Set_Identifiant(int32_t id) { identifier_ = id; }
  // Direct access (no virtual call); used by the network's own walks.
  double* Value_Set() { return values_.Data(); }
  const double* Value_Set() const { return values_.Data(); }
  Neurone_Sur_Un_Reseau* Source() const { return in_node_; }
  Neurone_Sur_Un_Reseau* Destination() const { return out_node_; }
  // Moves the value set into storage lent by the owning network; from then on a change of the
  // set's storage or of either node bumps `change_counter`.
  void Adopt_Storage(double* values, uint64_t* change_counter) {
    values_.Adopt_Storage(values, change_counter);
    change_counter_ = change_counter;
  }

  // Process-wide identifier counter of the link family (separate from the nodes'): the last
  // identifier given, −1 before the first link. Each construction takes ticket + 1 atomically
  // (Take_Ticket: after the largest 32-bit value the next is the smallest).
  static std::atomic<int32_t> ticket;

 protected:
  // Writes the one-line record "id weight from to" (4-column identifiers, %.18g weight).
  void Write_Weight_Record(std::ostream& f) const;
  // Reads that record: identifier and weight; the two node identifiers are read and ignored.
  void Read_Weight_Record(std::istream& f);

  int32_t identifier_;
  ValueSet values_;
  Neurone_Sur_Un_Reseau* in_node_ = nullptr;
  Neurone_Sur_Un_Reseau* out_node_ = nullptr;
  uint64_t* change_counter_ = nullptr;
};
