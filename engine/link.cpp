/*
 * Implements the base link: its identity, its value set, its two end pointers and two text
 * records. Neither reader reconnects a link, so its ends must be set separately through the node
 * setters. The value and error accessors forward to those end nodes and therefore need a connected
 * link. Once storage has been adopted, changing an end also bumps the owner's counter, which tells
 * the owner that its picture of the structure may be stale.
 */
#include "engine/link.h"

#include <istream>
#include <ostream>

#include "engine/node.h"
#include "engine/record_io.h"
#include "engine/ticket.h"

std::atomic<int32_t> Lien_Sur_Un_Reseau::ticket{-1};

Lien_Sur_Un_Reseau::Lien_Sur_Un_Reseau(int32_t value_count)
    : identifier_(Take_Ticket(ticket)), values_(value_count) {}

Lien_Sur_Un_Reseau::~Lien_Sur_Un_Reseau() = default;

void Lien_Sur_Un_Reseau::Enregistrement(std::ostream& f) const {
  record_io::Put_Int(f, identifier_);
  f.put('\n');
  record_io::Put_Int(f, values_.Size());
  for (int32_t i = 0; i < values_.Size(); ++i) {
    f.put(' ');
    record_io::Put_Double(f, values_.Data()[i]);
  }
  f.put('\n');
}

// Fields are stored as they are read, so a failure part way keeps what came before it, such as the
// new identifier.
void Lien_Sur_Un_Reseau::Lecture(std::istream& f) {
  int32_t id = 0;
  int32_t size = 0;
  if (!record_io::Read_Int32(f, id)) return;
  // Replaces the identifier drawn at construction; the shared ticket is not moved.
  identifier_ = id;
  if (!record_io::Read_Set_Size(f, size)) return;
  // The size itself was read without error, so the stream must be marked failed by hand for the
  // caller to notice.
  if (!values_.Reset(size)) {
    f.setstate(std::ios_base::failbit);
    return;
  }
  for (int32_t i = 0; i < size; ++i)
    if (!record_io::Read_Double(f, values_.Data()[i])) return;
}

// Can be written for an unconnected link: a missing end is recorded as -1, and an empty value set
// gives weight 0.0.
void Lien_Sur_Un_Reseau::Write_Weight_Record(std::ostream& f) const {
  record_io::Put_Id4(f, identifier_);
  f.put(' ');
  record_io::Put_Double(f, values_.Size() > 0 ? values_.Data()[0] : 0.0);
  f.put(' ');
  record_io::Put_Id4(f, in_node_ ? in_node_->Recup_Identifiant() : -1);
  f.put(' ');
  record_io::Put_Id4(f, out_node_ ? out_node_->Recup_Identifiant() : -1);
  f.put('\n');
}

// Only element 0 is replaced; any further values, such as a previous step, keep their contents.
void Lien_Sur_Un_Reseau::Read_Weight_Record(std::istream& f) {
  int32_t id = 0;
  double weight = 0.0;
  int32_t ignored = 0;
  if (!record_io::Read_Int32(f, id)) return;
  identifier_ = id;
  if (!record_io::Read_Double(f, weight)) return;
  if (values_.Size() > 0) values_.Data()[0] = weight;
  // The node identifiers are still consumed so that the stream stands at the next record.
  if (!record_io::Read_Int32(f, ignored)) return;
  record_io::Read_Int32(f, ignored);
}

double Lien_Sur_Un_Reseau::Recup_Valeur(int i) const { return values_.Data()[i]; }
void Lien_Sur_Un_Reseau::MAJ_Valeur(double v, int i) { values_.Data()[i] = v; }
void Lien_Sur_Un_Reseau::Set_In_Node(Neurone_Sur_Un_Reseau* n, int) {
  in_node_ = n;
  // The counter is null until Adopt_Storage lends one. Setting the same node again counts as a
  // change too.
  if (change_counter_) ++*change_counter_;
}

void Lien_Sur_Un_Reseau::Set_Out_Node(Neurone_Sur_Un_Reseau* n, int) {
  out_node_ = n;
  if (change_counter_) ++*change_counter_;
}
Neurone_Sur_Un_Reseau* Lien_Sur_Un_Reseau::In_Node() const { return in_node_; }
Neurone_Sur_Un_Reseau* Lien_Sur_Un_Reseau::Out_Node() const { return out_node_; }
const char* Lien_Sur_Un_Reseau::Recup_Nom() const { return "BASE_LINK"; }
// Needs a set of at least one value; weight 0.5 with d = 0.1 becomes 0.6.
void Lien_Sur_Un_Reseau::MAJ_Poids(double d) { values_.Data()[0] = values_.Data()[0] + d; }
// The end pointer is not tested, so the link must be connected before this or its sibling
// accessors are called.
double Lien_Sur_Un_Reseau::In_Value(int i) const { return in_node_->Recup_Valeur(i); }
double Lien_Sur_Un_Reseau::Out_Value(int i) const { return out_node_->Recup_Valeur(i); }
double Lien_Sur_Un_Reseau::In_Error(int i) const { return in_node_->Get_Error(i); }
double Lien_Sur_Un_Reseau::Out_Error(int i) const { return out_node_->Get_Error(i); }
// The value comes through the virtual In_Value, so an override of that affects this product too,
// while the weight is read straight from element 0.
double Lien_Sur_Un_Reseau::Weighted_In_Value(int i) const { return In_Value(i) * values_.Data()[0]; }
double Lien_Sur_Un_Reseau::Weighted_Out_Value(int i) const { return Out_Value(i) * values_.Data()[0]; }
double Lien_Sur_Un_Reseau::Weighted_In_Error(int i) const { return In_Error(i) * values_.Data()[0]; }
// One term of the sum in a hidden node's δ: error 0.2 at the Out node and weight 0.5 give 0.1.
double Lien_Sur_Un_Reseau::Weighted_Out_Error(int i) const { return Out_Error(i) * values_.Data()[0]; }
int Lien_Sur_Un_Reseau::Get_Set_Size() const { return values_.Size(); }
void Lien_Sur_Un_Reseau::Epoch(int) {}
