/*
 * Builds, runs, trains, saves and reloads a fully connected layered network. Both construction
 * from sizes and reading from a file pass through CheckLayerSizes and Set_Layers, whose index
 * tables tell where each layer starts in the shared node and link tables. Node order follows layer
 * order, so a forward pass is one ascending walk and learning one descending walk. A caller sets
 * inputs, calls Run, sets the desired outputs, then calls Learn. The accessors treat an empty node
 * table as an empty network and touch nothing.
 */
#include "engine/reseau_backpropagation.h"

#include <algorithm>
#include <iostream>
#include <istream>
#include <ostream>

#include "engine/engine_output.h"
#include "engine/layer_limits.h"
#include "engine/record_io.h"

Reseau_Backpropagation::Reseau_Backpropagation() = default;

Reseau_Backpropagation::Reseau_Backpropagation(double learning_rate, double momentum,
                                               int32_t layer_count, const int32_t* sizes) {
  // During construction this virtual call resolves to this class's Creation_du_Reseau, so a
  // derived class cannot bring in its own node types here.
  if (Prepare(learning_rate, momentum, layer_count, sizes)) Creation_du_Reseau();
}

Reseau_Backpropagation::Reseau_Backpropagation(const char* file_name) { Read_File(file_name); }

bool Reseau_Backpropagation::Prepare(double learning_rate, double momentum, int32_t layer_count,
                                     const int32_t* sizes) {
  learning_rate_ = learning_rate;
  momentum_ = momentum;
  if (auto reason = CheckLayerSizes(layer_count, sizes)) {
    Fail(*reason);
    return false;
  }
  Set_Layers(layer_count, sizes);
  // The last layer's start plus its size gives the total: sizes 3, 4, 2 make 7 + 2 = 9 nodes and
  // 12 + 4 * 2 = 20 links.
  node_count_ = layer_first_node_.back() + layer_sizes_.back();
  link_count_ = layer_first_link_.back() +
                layer_sizes_[layer_count - 2] * layer_sizes_[layer_count - 1];
  return true;
}

// Running sums over the earlier layers: sizes 3, 4, 2 give first nodes 0, 3, 7 and first links 0,
// 0, 12. The products are 32-bit, so the sizes must have been checked beforehand.
void Reseau_Backpropagation::Set_Layers(int32_t layer_count, const int32_t* sizes) {
  layer_count_ = layer_count;
  layer_sizes_.assign(sizes, sizes + layer_count);
  layer_first_node_.assign(static_cast<std::size_t>(layer_count), 0);
  layer_first_link_.assign(static_cast<std::size_t>(layer_count), 0);
  for (int32_t l = 1; l < layer_count; ++l) {
    layer_first_node_[l] = layer_first_node_[l - 1] + sizes[l - 1];
    layer_first_link_[l] =
        l == 1 ? 0 : layer_first_link_[l - 1] + sizes[l - 2] * sizes[l - 1];
  }
}

void Reseau_Backpropagation::Destroy_Contents() {
  BASIC_Reseau::Destroy_Contents();
  layer_count_ = 0;
  first_hidden_ = 0;
  first_output_ = 0;
  layer_sizes_.clear();
  layer_first_node_.clear();
  layer_first_link_.clear();
}

std::optional<std::string> Reseau_Backpropagation::Counts_Error(int64_t nodes,
                                                                int64_t links) const {
  // Also keeps back() and the index layer_count_ - 2 below from being used on empty tables.
  if (layer_count_ < 2) return std::string("The network file gives no layer sizes.");
  const int64_t want_nodes = layer_first_node_.back() + layer_sizes_.back();
  const int64_t want_links = layer_first_link_.back() + static_cast<int64_t>(layer_sizes_[layer_count_ - 2]) *
                                                            layer_sizes_[layer_count_ - 1];
  if (nodes == want_nodes && links == want_links) return std::nullopt;
  return "The network file gives " + std::to_string(nodes) + " nodes and " +
         std::to_string(links) + " links; its layer sizes make " + std::to_string(want_nodes) +
         " nodes and " + std::to_string(want_links) + " links.";
}

void Reseau_Backpropagation::Creation_du_Reseau() {
  Build_Layers<Neurones_En_Entree, CGTX_Neurones_Caches, CGTX_Neurones_Sortie, CGTX_Laisons>(true);
}

// Build_Layers carries on after a failed link, so one build can print several of these lines; k is
// the index in the link table.
void Reseau_Backpropagation::Report_Failed_Link(int32_t k) {
  engine_output::Write("Error - Failed to allocate link " + std::to_string(k) + "\n");
}

void Reseau_Backpropagation::Run(int) {
  if (nodes_.empty()) return;
  Chargement_Des_Donnees();
  // Ascending order matters: each node sums source outputs that the previous layer must already
  // have refreshed.
  for (int32_t i = first_hidden_; i < node_count_; ++i) nodes_[i]->Run(0);
}

// The i-th Out link in list order supplies desired output i; links beyond the output layer are
// dropped by the setter's range check. With no Out links, the values set by the caller stay.
void Reseau_Backpropagation::Desired_From_Own_Out_Links() {
  LList& out = Out_Links();
  if (out.Count() == 0) return;
  out.Reset_To_Head();
  for (int i = 0; i < out.Count(); ++i, out.Next()) MAJ_Valeur_Sortie(out.Curr()->Out_Error(0), i);
}

void Reseau_Backpropagation::Learn(int) {
  if (nodes_.empty()) return;
  Desired_From_Own_Out_Links();
  // Descending order lets a hidden node find the error terms of the next layer ready. Learning
  // overwrites each desired output with its error term, so desired outputs must be set again
  // before the next call.
  for (int32_t i = node_count_ - 1; i >= first_hidden_; --i) nodes_[i]->Learn(0);
}

int Reseau_Backpropagation::Input_Count() const {
  return nodes_.empty() ? 0 : layer_sizes_[0];
}

double Reseau_Backpropagation::Recup_Valeur(int i) const {
  if (nodes_.empty() || i < 0 || i >= Output_Count()) return 0.0;
  return nodes_[first_output_ + i]->Recup_Valeur(0);
}

double Reseau_Backpropagation::Get_Error(int i) const {
  if (nodes_.empty() || i < 0 || i >= Output_Count()) return 0.0;
  return nodes_[first_output_ + i]->Get_Error(0);
}

void Reseau_Backpropagation::MAJ_Valeur_Sortie(double v, int i) {
  if (nodes_.empty() || i < 0 || i >= Output_Count()) return;
  nodes_[first_output_ + i]->MAJ_Valeur_Sortie(v, 0);
}

void Reseau_Backpropagation::MAJ_Valeur_Sortie(const Configuration* p) {
  if (nodes_.empty()) return;
  // Outputs past the shorter of the two lengths keep whatever their error element held.
  const int n = std::min(p->Out_Size(), Output_Count());
  for (int i = 0; i < n; ++i) nodes_[first_output_ + i]->MAJ_Valeur_Sortie(p->Out(i), 0);
}

const char* Reseau_Backpropagation::Recup_Nom() const { return "BACKPROP_NETWORK"; }

int Reseau_Backpropagation::Recup_Nombre_Couche() const { return layer_count_; }

int Reseau_Backpropagation::Recup_NombreNeur_Dans_Couche(int i) const {
  return i >= 0 && i < layer_count_ ? layer_sizes_[i] : 0;
}

void Reseau_Backpropagation::Enregistrement(std::ostream& f) const {
  record_io::Put_Int(f, identifier_);
  f.put('\n');
  record_io::Put_Int(f, layer_count_);
  f.put('\n');
  // Sizes precede the records because Lecture needs them before it can load any node or link.
  for (int32_t size : layer_sizes_) {
    record_io::Put_Int(f, size);
    f.put('\n');
  }
  Save_Nodes_Links(f);
}

void Reseau_Backpropagation::Lecture(std::istream& f) {
  if (!Begin_Lecture(f)) return;
  int32_t layer_count = 0;
  if (!record_io::Read_Int32(f, layer_count)) {
    // Running out of input sets eofbit, while a malformed token sets failbit alone, which tells
    // the two messages apart.
    Fail(f.eof() ? "The network file ends early, in its layer count."
                 : "The network file holds a number that does not parse, in its layer count.");
    return;
  }
  // The count bounds the sizes to read; CheckLayerSizes gives the reason for a wrong one.
  if (layer_count < 2 || layer_count > kMaxNodes) {
    // The null sizes pointer and the unchecked dereference rely on CheckLayerSizes rejecting such
    // a count from its value alone.
    Fail("The network file's layers are outside the limits: " +
         *CheckLayerSizes(layer_count, nullptr));
    return;
  }
  std::vector<int32_t> sizes(static_cast<std::size_t>(layer_count));
  for (int32_t l = 0; l < layer_count; ++l) {
    if (!record_io::Read_Int32(f, sizes[l])) {
      Fail(f.eof() ? "The network file ends early, in the size of layer " + std::to_string(l) + "."
                   : "The network file holds a number that does not parse, in the size of layer " +
                         std::to_string(l) + ".");
      return;
    }
  }
  if (auto reason = CheckLayerSizes(layer_count, sizes.data())) {
    Fail("The network file's layers are outside the limits: " + *reason);
    return;
  }
  // The layer tables must be in place before the records load, as Counts_Error measures the file's
  // counts against them.
  Set_Layers(layer_count, sizes.data());
  Load_Nodes_Links(f);
}
