#pragma once
// Cogitron_Network: the server's network — the layered backpropagation network over the input,
// hidden, output and link classes given to the template. Its one instance, Cogitron_Network,
// is over Neurones_En_Entree, CGTX_Neurones_Caches, CGTX_Neurones_Sortie and CGTX_Laisons.
// Contract: behaves exactly as Reseau_Backpropagation (same building, file, run and learning
// step, same numbers to the last bit, same list cursors afterwards). For the one instance, while
// the network's structure is the one it built (no link added to or removed from any of its
// nodes, no set moved out of the network's block, no link pointed at another node), Run, Learn,
// the input and output setters and the output reader work on the block of sets directly instead
// of through the virtual operations: same order, same arithmetic, no allocation. Otherwise they
// fall back to Reseau_Backpropagation's walks.
// Construction errors: see Reseau_Backpropagation (Construction_Error(), empty network).
#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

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

  void Creation_du_Reseau() override {
    Build_Layers<Entree, Cache, Sortie, Liaison>(false);
    Map_Layout();
  }

  void Run(int k) override {
    if (!Direct()) return Reseau_Backpropagation::Run(k);
    if (In_Links().Count() > 0) BASIC_Reseau::Chargement_Des_Donnees();
    Forward();
  }

  void Learn(int k) override {
    if (!Direct()) return Reseau_Backpropagation::Learn(k);
    if (Out_Links().Count() > 0) Desired_From_Own_Out_Links();
    Backward();
  }

  void MAJ_Valeur(double v, int i) override {
    if (!Direct()) return Reseau_Backpropagation::MAJ_Valeur(v, i);
    const Layer& in = layout_.front();
    if (i >= 0 && i < in.size) in.values[i * in.stride] = v;
  }

  void MAJ_Valeur(const Configuration* p) override {
    if (!Direct()) return Reseau_Backpropagation::MAJ_Valeur(p);
    const Layer& in = layout_.front();
    if (typeid(*p) == typeid(Configuration)) {  // its accessors are known: read the vector
      const std::span<const double> inputs = p->Inputs();
      const int n = std::min(static_cast<int>(inputs.size()), in.size);
      for (int i = 0; i < n; ++i) in.values[i * in.stride] = inputs[i];
      return;
    }
    const int n = std::min(p->In_Size(), in.size);
    for (int i = 0; i < n; ++i) in.values[i * in.stride] = p->In(i);
  }

  double Recup_Valeur(int i) const override {
    if (!Direct()) return Reseau_Backpropagation::Recup_Valeur(i);
    const Layer& out = layout_.back();
    return i >= 0 && i < out.size ? out.values[i * out.stride] : 0.0;
  }

  void MAJ_Valeur_Sortie(double v, int i) override {
    if (!Direct()) return Reseau_Backpropagation::MAJ_Valeur_Sortie(v, i);
    const Layer& out = layout_.back();
    if (i >= 0 && i < out.size) out.errors[i * out.error_stride] = v;
  }

  void MAJ_Valeur_Sortie(const Configuration* p) override {
    if (!Direct()) return Reseau_Backpropagation::MAJ_Valeur_Sortie(p);
    const Layer& out = layout_.back();
    if (typeid(*p) == typeid(Configuration)) {  // its accessors are known: read the vector
      const std::span<const double> outputs = p->Outputs();
      const int n = std::min(static_cast<int>(outputs.size()), out.size);
      for (int i = 0; i < n; ++i) out.errors[i * out.error_stride] = outputs[i];
      return;
    }
    const int n = std::min(p->Out_Size(), out.size);
    for (int i = 0; i < n; ++i) out.errors[i * out.error_stride] = p->Out(i);
  }

 protected:
  void Destroy_Contents() override {
    layout_.clear();
    Reseau_Backpropagation::Destroy_Contents();
  }

 private:
  // One layer in the block of sets: node i's value set starts at values + i·stride, its error
  // set at errors + i·error_stride. The links arriving at the layer are consecutive in the
  // block, kLinkStride doubles ([weight, previous step]) each, from `weights`: for each
  // destination in order, for each source in order.
  struct Layer {
    double* values = nullptr;
    int32_t stride = 0;
    double* errors = nullptr;
    int32_t error_stride = 0;
    int32_t size = 0;
    double* weights = nullptr;  // null for the input layer
    std::vector<Neurone_Sur_Un_Reseau*> nodes;  // whose list cursors the walks move
  };
  static constexpr int32_t kLinkStride = 2;

  // The direct walks read sets without the virtual accessors, which is exact for these classes.
  static constexpr bool kDirectWalk = std::is_same_v<Entree, Neurones_En_Entree> &&
                                      std::is_same_v<Cache, CGTX_Neurones_Caches> &&
                                      std::is_same_v<Sortie, CGTX_Neurones_Sortie> &&
                                      std::is_same_v<Liaison, CGTX_Laisons>;

  bool Direct() const { return kDirectWalk && !layout_.empty() && Structure_Intact(); }

  // Describes the block as Finish_Building laid it out, checking every node and link against
  // that description; any mismatch leaves the layout empty (the virtual walks are then used).
  void Map_Layout() {
    layout_.clear();
    if (!kDirectWalk || nodes_.empty() || !Set_Storage()) return;
    std::vector<Layer> layout(static_cast<std::size_t>(layer_count_));
    // Value sets in table order, then error sets, then link sets.
    double* next = Set_Storage();
    for (int32_t l = 0; l < layer_count_; ++l) {
      Layer& layer = layout[l];
      const int32_t first = layer_first_node_[l];
      layer.values = next;
      layer.stride = nodes_[first]->Value_Set_Size();
      layer.error_stride = nodes_[first]->Error_Set_Size();
      layer.size = layer_sizes_[l];
      // Inputs need their value; learning nodes [v, η, α] and [t or δ].
      if (layer.stride < (l == 0 ? 1 : 3) || layer.error_stride < 1) return;
      for (int32_t i = 0; i < layer.size; ++i) {
        Neurone_Sur_Un_Reseau* node = nodes_[first + i].get();
        if (node->Value_Set_Size() != layer.stride ||
            node->Error_Set_Size() != layer.error_stride || node->Value_Set() != next)
          return;
        layer.nodes.push_back(node);
        next += layer.stride;
      }
    }
    for (Layer& layer : layout) {
      layer.errors = next;
      for (const Neurone_Sur_Un_Reseau* node : layer.nodes) {
        if (node->Error_Set() != next) return;
        next += layer.error_stride;
      }
    }
    for (int32_t k = 0; k < link_count_; ++k) {
      const Lien_Sur_Un_Reseau& link = *links_[k];
      if (link.Get_Set_Size() != kLinkStride || link.Value_Set() != next) return;
      next += kLinkStride;
    }
    for (int32_t l = 1; l < layer_count_; ++l)
      layout[l].weights = links_[layer_first_link_[l]]->Value_Set();
    layout_ = std::move(layout);
  }

  // Forward run: each layer after the input layer, each node in order, the sum over its sources
  // in order of source output × weight, then the logistic function. A virtual walk over a node's
  // In links leaves that list's cursor at its head; so does this one.
  void Forward() {
    for (std::size_t l = 1; l < layout_.size(); ++l) {
      const Layer& source = layout_[l - 1];
      const Layer& layer = layout_[l];
      // Locals instead of member reads let the compiler keep the loop bounds in registers.
      const double* w = layer.weights;
      const double* x = source.values;
      const int32_t n = source.size;
      const int32_t xs = source.stride;
      double* out = layer.values;
      const int32_t os = layer.stride;
      const int32_t size = layer.size;
      for (int32_t d = 0; d < size; ++d, w += n * kLinkStride) {
        double sum = 0.0;
        for (int32_t s = 0; s < n; ++s) sum += x[s * xs] * w[s * kLinkStride];
        out[d * os] = CGTX_Neurone::Logistic(sum);
      }
      for (Neurone_Sur_Un_Reseau* node : layer.nodes) node->In_Links().Reset_To_Head();
    }
  }

  // Learning step: output nodes last to first, then hidden layers last to first. A hidden
  // node's δ reads the δ of the next layer and the weights into it as updated in this step.
  void Backward() {
    const std::size_t output_layer = layout_.size() - 1;
    for (std::size_t l = output_layer; l >= 1; --l) {
      const Layer& source = layout_[l - 1];
      const Layer& layer = layout_[l];
      for (int32_t j = layer.size - 1; j >= 0; --j) {
        double* values = layer.values + j * layer.stride;
        double* error = layer.errors + j * layer.error_stride;
        const double v = values[0];
        double delta;
        if (l == output_layer) {
          delta = CGTX_Neurones_Sortie::Delta(v, *error);
        } else {
          // This node's Out links: its link into each node of the next layer, in order.
          const Layer& next = layout_[l + 1];
          const double* w = next.weights + j * kLinkStride;
          const double* next_error = next.errors;
          double sum = 0.0;
          for (int32_t d = 0; d < next.size;
               ++d, w += layer.size * kLinkStride, next_error += next.error_stride)
            sum += *next_error * *w;
          delta = CGTX_Neurones_Caches::Delta(v, sum);
        }
        *error = delta;
        const double eta = values[1];
        const double alpha = values[2];
        double* w = layer.weights + j * source.size * kLinkStride;
        const double* x = source.values;
        const int32_t n = source.size;
        const int32_t xs = source.stride;
        const double eta_delta = eta * delta;
        for (int32_t s = 0; s < n; ++s)
          CGTX_Laisons::Step(w + s * kLinkStride, x[s * xs] * eta_delta, alpha);
      }
      for (Neurone_Sur_Un_Reseau* node : layer.nodes) {
        node->In_Links().Reset_To_Head();
        if (l != output_layer) node->Out_Links().Reset_To_Head();
      }
    }
  }

  std::vector<Layer> layout_;
};

using Cogitron_Network = Cogitron_Network_Template<Neurones_En_Entree, CGTX_Neurones_Caches,
                                                   CGTX_Neurones_Sortie, CGTX_Laisons>;

// Built once in the engine library.
extern template class Cogitron_Network_Template<Neurones_En_Entree, CGTX_Neurones_Caches,
                                                CGTX_Neurones_Sortie, CGTX_Laisons>;
