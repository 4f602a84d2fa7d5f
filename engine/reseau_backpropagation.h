#pragma once
// Reseau_Backpropagation: the layered network (multi-layer perceptron) of L layers, every node
// of a layer linked to every node of the next, logistic hidden and output nodes, no bias.
// Contract:
// - Node table: the input layer at 0..size[0]−1, then each hidden layer, then the output layer;
//   link table: for each pair of consecutive layers, for each destination in order, for each
//   source in order. Link k draws its weight from rand() as it is made.
// - A layer description outside CheckLayerSizes' limits is refused: the network stays empty and
//   Construction_Error() says why (check with CheckLayerSizes before building to avoid it).
// - Run(0): every hidden and output value recomputed from the inputs, layer by layer.
//   Learn(0): output nodes last to first, then hidden layers last to first; a hidden δ sees the
//   weights into the next layer already updated in the same step.
// - Output, input and desired-output indices outside the layers are ignored (reads give 0.0).
// - File: identifier, L, the L sizes, one per line, then the node and link records. Reading a
//   file that ends early, holds a number that does not parse, sizes outside the limits, counts
//   that disagree with the sizes or records whose set sizes differ from the built nodes' gives
//   a construction error and an empty network; nothing is read or written out of bounds.
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <new>
#include <string>
#include <vector>

#include "engine/basic_reseau.h"
#include "engine/cgtx.h"
#include "engine/configuration.h"
#include "engine/graph.h"

class Reseau_Backpropagation : public BASIC_Reseau {
 public:
  // Empty network.
  Reseau_Backpropagation();
  // Builds L layers of the given sizes with that learning rate and momentum in every node.
  Reseau_Backpropagation(double learning_rate, double momentum, int32_t layer_count,
                         const int32_t* sizes);
  // The same with the L sizes given as arguments (a count that differs from L is refused).
  template <std::convertible_to<int32_t>... Sizes>
    requires(sizeof...(Sizes) > 0)
  Reseau_Backpropagation(double learning_rate, double momentum, int32_t layer_count,
                         Sizes... sizes)
      : Reseau_Backpropagation() {
    const int32_t list[] = {static_cast<int32_t>(sizes)...};
    if (static_cast<int32_t>(sizeof...(Sizes)) != layer_count) {
      Fail("The layer count differs from the number of layer sizes given.");
      return;
    }
    if (Prepare(learning_rate, momentum, layer_count, list)) Creation_du_Reseau();
  }
  // Rebuilds a network from its file (see the contract above for errors).
  explicit Reseau_Backpropagation(const char* file_name);
  explicit Reseau_Backpropagation(const std::string& file_name)
      : Reseau_Backpropagation(file_name.c_str()) {}

  void Run(int k) override;
  void Learn(int k) override;
  void Lecture(std::istream& f) override;
  void Enregistrement(std::ostream& f) const override;
  // Output i (0.0 outside the output layer).
  double Recup_Valeur(int i) const override;
  using BASIC_Reseau::MAJ_Valeur;
  // Output i's error set element 0: the desired output before Learn, its δ after.
  double Get_Error(int i) const override;
  // Desired output i = v.
  void MAJ_Valeur_Sortie(double v, int i) override;
  // Desired output i = p's Out(i) for i below the output layer size and p's Out_Size().
  virtual void MAJ_Valeur_Sortie(const Configuration* p);
  const char* Recup_Nom() const override;  // "BACKPROP_NETWORK"
  // Builds the layers with the four CGTX classes; a link that cannot be allocated is reported
  // ("Error - Failed to allocate link N") and the network ends empty with a construction error.
  void Creation_du_Reseau() override;
  // L (0 for an empty network).
  virtual int Recup_Nombre_Couche() const;
  // size[i] (0 outside 0..L−1).
  virtual int Recup_NombreNeur_Dans_Couche(int i) const;

  int First_Hidden_Index() const { return first_hidden_; }
  int First_Output_Index() const { return first_output_; }
  double Momentum() const { return momentum_; }

 protected:
  // Checks the limits, stores sizes, counts and parameters; false (with the error set) when
  // the description is refused.
  bool Prepare(double learning_rate, double momentum, int32_t layer_count, const int32_t* sizes);
  // Stores L and the sizes (already checked) with each layer's first node and first link.
  void Set_Layers(int32_t layer_count, const int32_t* sizes);
  // Builds the layered structure with the given node and link classes.
  template <class Entree, class Cache, class Sortie, class Liaison>
  void Build_Layers(bool report_failed_links);
  // Step 1 of Learn: desired outputs from the network's own Out links, when it has any.
  void Desired_From_Own_Out_Links();
  // Prints "Error - Failed to allocate link k".
  static void Report_Failed_Link(int32_t k);
  int Input_Count() const override;
  std::optional<std::string> Counts_Error(int64_t nodes, int64_t links) const override;
  void Destroy_Contents() override;
  int Output_Count() const { return layer_count_ > 0 ? layer_sizes_[layer_count_ - 1] : 0; }

  int32_t layer_count_ = 0;
  int32_t first_hidden_ = 0;
  int32_t first_output_ = 0;
  std::vector<int32_t> layer_sizes_;
  // Per layer: index of its first node, and of the first link arriving at it (layer 0: 0).
  std::vector<int32_t> layer_first_node_;
  std::vector<int32_t> layer_first_link_;
  double momentum_ = 0.0;
};

template <class Entree, class Cache, class Sortie, class Liaison>
void Reseau_Backpropagation::Build_Layers(bool report_failed_links) {
  nodes_.clear();
  links_.clear();
  bool links_missing = false;
  try {
    nodes_.reserve(static_cast<std::size_t>(node_count_));
    links_.reserve(static_cast<std::size_t>(link_count_));
    for (int32_t i = 0; i < layer_sizes_[0]; ++i) nodes_.push_back(std::make_unique<Entree>());
    first_hidden_ = layer_sizes_[0];
    for (int32_t l = 1; l + 1 < layer_count_; ++l)
      for (int32_t i = 0; i < layer_sizes_[l]; ++i)
        nodes_.push_back(std::make_unique<Cache>(learning_rate_, momentum_, 3, 1));
    first_output_ = static_cast<int32_t>(nodes_.size());
    for (int32_t i = 0; i < layer_sizes_[layer_count_ - 1]; ++i)
      nodes_.push_back(std::make_unique<Sortie>(learning_rate_, momentum_, 3, 1));
    for (int32_t k = 0; k < link_count_; ++k) {
      Liaison* link = nullptr;
      try {
        link = new Liaison(2);
      } catch (const std::bad_alloc&) {
        links_missing = true;
        if (report_failed_links) Report_Failed_Link(k);
      }
      links_.emplace_back(link);
    }
  } catch (const std::bad_alloc&) {
    Fail("Out of memory while building the network.");
    return;
  }
  if (links_missing) {
    Fail("Out of memory while building the network's links.");
    return;
  }
  int32_t k = 0;
  for (int32_t l = 0; l + 1 < layer_count_; ++l)
    for (int32_t d = 0; d < layer_sizes_[l + 1]; ++d)
      for (int32_t s = 0; s < layer_sizes_[l]; ++s, ++k)
        Connect(nodes_[layer_first_node_[l] + s].get(), nodes_[layer_first_node_[l + 1] + d].get(),
                links_[k].get());
  if (!Finish_Building()) Fail("Out of memory while building the network.");
}
