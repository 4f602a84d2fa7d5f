#pragma once
// Base_Network: a network is itself a node (identifier from the node counter, no sets of its
// own, In and Out links of its own) that owns a table of nodes and a table of links.
// Contract: the network owns every node and link in its tables and destroys them with itself.
// When it builds its tables it packs the sets of all its nodes and links into one contiguous
// block (the nodes' value sets in table order, then their error sets, then the links' sets in
// table order), and it watches its nodes' link lists, their sets and its links' nodes so its
// own walks know whether the structure is still the one it built. A network that could not be
// built or read keeps no tables and says why in Construction_Error(); every operation on it is
// then harmless.
// The engine never throws: allocation failures while building become construction errors.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/link.h"
#include "engine/node.h"

class Base_Network : public Neurone_Sur_Un_Reseau {
 public:
  // Empty network: counts 0, no tables.
  Base_Network();
  ~Base_Network() override;

  // Epoch(e) of every node, then of every link.
  void Epoch(int e) override;
  // The node block of every node in table order.
  void Print(std::ostream& f) override;
  const char* Recup_Nom() const override;  // "UN_RESEAU"
  // Builds nodes and links from the counts (empty here).
  virtual void Creation_du_Reseau();
  // Loads inputs from the network's own In links (empty here).
  virtual void Chargement_Des_Donnees();
  // Node count and link count (one line each), every node record, every link record.
  virtual void Save_Nodes_Links(std::ostream& f) const;
  // Reads node count and link count, checks them, Creation_du_Reseau(), then every node
  // record and every link record in table order. Any fault becomes Construction_Error().
  virtual void Load_Nodes_Links(std::istream& f);

  int Node_Count() const { return node_count_; }
  int Link_Count() const { return link_count_; }
  // The node (link) at table index i, or nullptr outside the table.
  Neurone_Sur_Un_Reseau* Node_At(int i) const;
  Lien_Sur_Un_Reseau* Link_At(int k) const;
  // Why the network could not be built or read; empty when it was.
  const std::string& Construction_Error() const { return construction_error_; }

 protected:
  // Empty when a file may declare these counts; otherwise the reason (checked before building).
  virtual std::optional<std::string> Counts_Error(int64_t nodes, int64_t links) const;
  // Destroys nodes, links and tables; counts 0.
  virtual void Destroy_Contents();
  // Records the reason and empties the network.
  void Fail(std::string reason);
  // Packs all sets into one block and starts watching the structure; false when out of memory.
  bool Finish_Building();
  // True while, since the network was built, no link list of any node changed, no set left the
  // block and no link was pointed at another node.
  bool Structure_Intact() const { return structure_changes_ == structure_snapshot_; }
  // The block that holds every set, laid out as above; null before Finish_Building.
  double* Set_Storage() const { return set_storage_.get(); }

  int32_t node_count_ = 0;
  int32_t link_count_ = 0;
  std::vector<std::unique_ptr<Neurone_Sur_Un_Reseau>> nodes_;
  std::vector<std::unique_ptr<Lien_Sur_Un_Reseau>> links_;
  std::string construction_error_;

 private:
  std::unique_ptr<double[]> set_storage_;
  uint64_t structure_changes_ = 0;
  uint64_t structure_snapshot_ = 1;  // differs until a network is built
};
