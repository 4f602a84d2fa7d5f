#pragma once
// Cogitron_Network: the server's network — the layered backpropagation network over the input,
// hidden, output and link classes given to the template. Its one instance, Cogitron_Network,
// is over Neurones_En_Entree, CGTX_Neurones_Caches, CGTX_Neurones_Sortie and CGTX_Laisons.
// Contract: behaves exactly as Reseau_Backpropagation (same building, file, run and learning
// step, same numbers to the last bit). For the one instance, while the network's structure is
// the one it built (no link added to or removed from any of its nodes since), Run, Learn and
// the pattern setters walk the node and link tables directly instead of through the virtual
// operations: same order, same arithmetic, same list cursors afterwards, no allocation.
// Construction errors: see Reseau_Backpropagation (Construction_Error(), empty network).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/cgtx.h"
#include "engine/configuration.h"
#include "engine/node.h"
#include "engine/reseau_backpropagation.h"

template <class Entree, class Cache, class Sortie, class Liaison>
class Cogitron_Network_Template final : public Reseau_Backpropagation {
 public:
  // The learning job's constructor: L layers of the given sizes.
  Cogitron_Network_Template(double learning_rate, double momentum, int32_t layer_count,
                            const int32_t* sizes) {
    if (Prepare(learning_rate, momentum, layer_count, sizes)) Creation_du_Reseau();
  }
  // The thinking job's constructor: rebuilds a trained network from its file.
  explicit Cogitron_Network_Template(const char* file_name) { Read_File(file_name); }
  explicit Cogitron_Network_Template(const std::string& file_name) {
    Read_File(file_name.c_str());
  }

  const char* Recup_Nom() const override { return "COGITRON"; }
  void Creation_du_Reseau() override { Build_Layers<Entree, Cache, Sortie, Liaison>(false); }

  void Run(int k) override {
    if (!Direct()) return Reseau_Backpropagation::Run(k);
    BASIC_Reseau::Chargement_Des_Donnees();
    Forward();
  }

  void Learn(int k) override {
    if (!Direct()) return Reseau_Backpropagation::Learn(k);
    Desired_From_Own_Out_Links();
    Backward();
  }

  using Reseau_Backpropagation::MAJ_Valeur;
  using Reseau_Backpropagation::MAJ_Valeur_Sortie;

  void MAJ_Valeur(const Configuration* p) override {
    if (!Direct()) return Reseau_Backpropagation::MAJ_Valeur(p);
    const int n = std::min(p->In_Size(), layer_sizes_[0]);
    for (int i = 0; i < n; ++i) nodes_[i]->Value_Set()[0] = p->In(i);
  }

  void MAJ_Valeur_Sortie(const Configuration* p) override {
    if (!Direct()) return Reseau_Backpropagation::MAJ_Valeur_Sortie(p);
    const int n = std::min(p->Out_Size(), Output_Count());
    for (int i = 0; i < n; ++i) nodes_[first_output_ + i]->Error_Set()[0] = p->Out(i);
  }

 private:
  using NodePtr = std::unique_ptr<Neurone_Sur_Un_Reseau>;
  using LinkPtr = std::unique_ptr<Lien_Sur_Un_Reseau>;

  // The direct walks read sets without the virtual accessors, which is exact for these classes.
  static constexpr bool kDirectWalk = std::is_same_v<Entree, Neurones_En_Entree> &&
                                      std::is_same_v<Cache, CGTX_Neurones_Caches> &&
                                      std::is_same_v<Sortie, CGTX_Neurones_Sortie> &&
                                      std::is_same_v<Liaison, CGTX_Laisons>;

  bool Direct() const { return kDirectWalk && !nodes_.empty() && Structure_Intact(); }

  // Forward run: for each layer after the input layer, each node's weighted sum of the previous
  // layer's outputs in source order (its In links are consecutive in the link table).
  void Forward() {
    const NodePtr* nodes = nodes_.data();
    const LinkPtr* links = links_.data();
    for (int32_t l = 1; l < layer_count_; ++l) {
      const int32_t sources = layer_sizes_[l - 1];
      const NodePtr* source = nodes + layer_first_node_[l - 1];
      const LinkPtr* in = links + layer_first_link_[l];
      const NodePtr* node = nodes + layer_first_node_[l];
      for (int32_t d = 0; d < layer_sizes_[l]; ++d, in += sources) {
        double sum = 0.0;
        for (int32_t s = 0; s < sources; ++s)
          sum += source[s]->Value_Set()[0] * in[s]->Value_Set()[0];
        node[d]->Value_Set()[0] = CGTX_Neurone::Logistic(sum);
        node[d]->In_Links().Reset_To_Head();
      }
    }
  }

  // Learning step: output nodes last to first, then hidden layers last to first.
  void Backward() {
    const NodePtr* nodes = nodes_.data();
    const LinkPtr* links = links_.data();
    for (int32_t l = layer_count_ - 1; l >= 1; --l) {
      const bool output_layer = l == layer_count_ - 1;
      const int32_t size = layer_sizes_[l];
      const int32_t sources = layer_sizes_[l - 1];
      const NodePtr* source = nodes + layer_first_node_[l - 1];
      const NodePtr* layer = nodes + layer_first_node_[l];
      for (int32_t j = size - 1; j >= 0; --j) {
        Neurone_Sur_Un_Reseau* node = layer[j].get();
        double* values = node->Value_Set();
        double* errors = node->Error_Set();
        const double v = values[0];
        double delta;
        if (output_layer) {
          delta = CGTX_Neurones_Sortie::Delta(v, errors[0]);
        } else {
          // Out links of this node: one per node of the next layer, in destination order.
          const int32_t next_size = layer_sizes_[l + 1];
          const LinkPtr* out = links + layer_first_link_[l + 1] + j;
          double sum = 0.0;
          for (int32_t d = 0; d < next_size; ++d, out += size)
            sum += (*out)->Destination()->Error_Set()[0] * (*out)->Value_Set()[0];
          node->Out_Links().Reset_To_Head();
          delta = CGTX_Neurones_Caches::Delta(v, sum);
        }
        errors[0] = delta;
        const double eta = values[1];
        const double alpha = values[2];
        const LinkPtr* in = links + layer_first_link_[l] + j * sources;
        for (int32_t s = 0; s < sources; ++s) {
          const double x = source[s]->Value_Set()[0];
          CGTX_Laisons::Step(in[s]->Value_Set(), x * (eta * delta), alpha);
        }
        node->In_Links().Reset_To_Head();
      }
    }
  }
};

using Cogitron_Network = Cogitron_Network_Template<Neurones_En_Entree, CGTX_Neurones_Caches,
                                                   CGTX_Neurones_Sortie, CGTX_Laisons>;
