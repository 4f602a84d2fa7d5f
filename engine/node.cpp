/*
 * Implements the graph's nodes, which hold a value set, an error set and lists of incoming and
 * outgoing links. Create_Link_To joins two nodes, after which the feed-forward Run pulls weighted
 * source outputs through the In links and stores the transferred sum. A node's record holds its
 * identifier and sets but not its links. Run and Print move the list cursors, so neither may be
 * called in the middle of another walk over the same list.
 */
#include "engine/node.h"

#include <istream>
#include <ostream>

#include "engine/link.h"
#include "engine/record_io.h"
#include "engine/ticket.h"

// The counter holds the last identifier given, so -1 makes the first node 0.
std::atomic<int32_t> Neurone_Sur_Un_Reseau::ticket{-1};

Neurone_Sur_Un_Reseau::Neurone_Sur_Un_Reseau(int32_t value_count, int32_t error_count)
    : identifier_(Take_Ticket(ticket)), values_(value_count), errors_(error_count) {}

Neurone_Sur_Un_Reseau::~Neurone_Sur_Un_Reseau() = default;

// The same link sits in both lists, so code that destroys it must take it out of both, as
// Disconnect does. Appending makes creation order the order in which Run adds up its sources, and
// that order can affect the last bits of a floating-point sum.
void Neurone_Sur_Un_Reseau::Create_Link_To(Neurone_Sur_Un_Reseau* to, Lien_Sur_Un_Reseau* link) {
  out_links_.Add_To_Tail(link);
  to->in_links_.Add_To_Tail(link);
  link->Set_In_Node(this, Recup_Identifiant());
  link->Set_Out_Node(to, to->Recup_Identifiant());
}

void Neurone_Sur_Un_Reseau::Run(int) {}
void Neurone_Sur_Un_Reseau::Learn(int) {}
void Neurone_Sur_Un_Reseau::Epoch(int) {}

namespace {

// Reads a set size and that many values into set; false (stream failed) on any fault.
bool Read_Set(std::istream& f, ValueSet& set) {
  int32_t size = 0;
  if (!record_io::Read_Set_Size(f, size)) return false;
  // A refused size is turned into a stream failure, so callers detect it the same way as a
  // malformed number.
  if (!set.Reset(size)) {
    f.setstate(std::ios_base::failbit);
    return false;
  }
  for (int32_t i = 0; i < size; ++i)
    if (!record_io::Read_Double(f, set.Data()[i])) return false;
  return true;
}

// The size comes first because Read_Set needs it to allocate before reading values; an empty set
// is written as its size alone.
void Write_Set(std::ostream& f, const ValueSet& set) {
  record_io::Put_Int(f, set.Size());
  for (int32_t i = 0; i < set.Size(); ++i) {
    f.put(' ');
    record_io::Put_Double(f, set.Data()[i]);
  }
  f.put('\n');
}

void Print_Set(std::ostream& f, const char* title, const ValueSet& set) {
  f << title;
  for (int32_t i = 0; i < set.Size(); ++i) f << set.Data()[i] << " ";
  f << "\n";
}

void Print_Link_Values(std::ostream& f, const Lien_Sur_Un_Reseau& link) {
  f << "  Value Set: ";
  for (int j = 0; j < link.Get_Set_Size(); ++j) f << link.Recup_Valeur(j) << " ";
  f << "\n";
}

// An unconnected end of a link prints as -1 instead of being dereferenced.
int32_t Identifier_Of(const Neurone_Sur_Un_Reseau* node) {
  return node ? node->Recup_Identifiant() : -1;
}

}  // namespace

void Neurone_Sur_Un_Reseau::Lecture(std::istream& f) {
  int32_t id = 0;
  if (!record_io::Read_Int32(f, id)) return;
  // The identifier is replaced before the sets are read, so a fault further on leaves the node
  // partly updated and only the stream's state reports it.
  identifier_ = id;
  if (!Read_Set(f, values_)) return;
  Read_Set(f, errors_);
}

void Neurone_Sur_Un_Reseau::Enregistrement(std::ostream& f) const {
  record_io::Put_Id4(f, identifier_);
  f.put('\n');
  Write_Set(f, values_);
  Write_Set(f, errors_);
}

double Neurone_Sur_Un_Reseau::Recup_Valeur(int i) const { return values_.Data()[i]; }
void Neurone_Sur_Un_Reseau::MAJ_Valeur(double v, int i) { values_.Data()[i] = v; }
double Neurone_Sur_Un_Reseau::Get_Error(int i) const { return errors_.Data()[i]; }
void Neurone_Sur_Un_Reseau::MAJ_Valeur_Sortie(double v, int i) { errors_.Data()[i] = v; }
const char* Neurone_Sur_Un_Reseau::Recup_Nom() const { return "BASE_NODE"; }

// Not const, because it walks with the lists' own cursors; both end at the head, or at none for an
// empty list.
void Neurone_Sur_Un_Reseau::Print(std::ostream& f) {
  f << "Node ID: " << identifier_ << "   Node Name: " << Recup_Nom() << "\n";
  Print_Set(f, "Value Set: ", values_);
  Print_Set(f, "Error Set: ", errors_);
  in_links_.Reset_To_Head();
  for (int n = 0; n < in_links_.Count(); ++n, in_links_.Next()) {
    const Lien_Sur_Un_Reseau* link = in_links_.Curr();
    f << "   In Link ID : " << link->Recup_Identifiant() << "  Link Name: " << link->Recup_Nom()
      << "  Source Node: " << Identifier_Of(link->In_Node());
    Print_Link_Values(f, *link);
  }
  out_links_.Reset_To_Head();
  for (int n = 0; n < out_links_.Count(); ++n, out_links_.Next()) {
    const Lien_Sur_Un_Reseau* link = out_links_.Curr();
    f << "   Out Link ID: " << link->Recup_Identifiant() << "  Link Name: " << link->Recup_Nom()
      << "  Dest Node  : " << Identifier_Of(link->Out_Node());
    Print_Link_Values(f, *link);
  }
  f << "\n";
}

// Both sets and both lists share one counter, so a single number reveals a moved set or an altered
// list.
void Neurone_Sur_Un_Reseau::Adopt_Storage(double* values, double* errors,
                                          uint64_t* change_counter) {
  values_.Adopt_Storage(values, change_counter);
  errors_.Adopt_Storage(errors, change_counter);
  in_links_.Set_Change_Counter(change_counter);
  out_links_.Set_Change_Counter(change_counter);
}

void Neurone_Nourrir_En_Arriere::Run(int k) {
  double sum = 0.0;
  in_links_.Reset_To_Head();
  for (int n = 0; n < in_links_.Count(); ++n, in_links_.Next())
    sum += in_links_.Curr()->Weighted_In_Value(0);
  values_.Data()[k] = Fonction_de_Transfert(sum);
}

const char* Neurone_Nourrir_En_Arriere::Recup_Nom() const { return "Nourrir_En_Arriere_Neurone"; }
const char* Neurones_En_Entree::Recup_Nom() const { return "NEURONE_EN_ENTREE"; }

// The index is ignored, so a link asking for another element still gets element 0.
double Bias_Node::Recup_Valeur(int) const { return values_.Data()[0]; }
// Writes are dropped, so code that sets values on nodes in general cannot alter the bias through
// this call.
void Bias_Node::MAJ_Valeur(double, int) {}
const char* Bias_Node::Recup_Nom() const { return "NEURONE_STANDARD"; }
