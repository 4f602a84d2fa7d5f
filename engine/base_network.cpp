/*
 * Owns a network's nodes and links and takes them through building, saving, loading and teardown.
 * Loading reads the counts, lets the virtual Creation_du_Reseau fill the tables, then reads each
 * record into the object already built for it. Finish_Building moves all sets into one block and
 * hands out a change counter, whose match with a snapshot means the structure is as built.
 * Failures go through Fail, which empties the tables and keeps the reason.
 */
#include "engine/base_network.h"

#include <istream>
#include <new>
#include <ostream>

#include "engine/record_io.h"

namespace {

// Meant for use after a failed read: end of file is tested first, so a truncated file is not
// reported as a bad number.
std::string Read_Fault(const std::istream& f, const std::string& where) {
  if (f.eof()) return "The network file ends early, in " + where + ".";
  return "The network file holds a number that does not parse or is out of range, in " + where +
         ".";
}

}  // namespace

Base_Network::Base_Network() : Neurone_Sur_Un_Reseau(0, 0) {}

// Members are destroyed in reverse order of declaration, which would free set_storage_ before the
// nodes and links whose sets lie in it. This call clears the tables first.
Base_Network::~Base_Network() { Base_Network::Destroy_Contents(); }

void Base_Network::Destroy_Contents() {
  nodes_.clear();
  links_.clear();
  set_storage_.reset();
  node_count_ = 0;
  link_count_ = 0;
  // A snapshot one ahead of the counter makes Structure_Intact() false until Finish_Building
  // succeeds again.
  structure_snapshot_ = structure_changes_ + 1;
}

void Base_Network::Fail(std::string reason) {
  // The call is virtual, so a derived network can release its own tables too; during construction
  // it reaches only the class being constructed.
  Destroy_Contents();
  construction_error_ = std::move(reason);
}

void Base_Network::Epoch(int e) {
  for (auto& node : nodes_) node->Epoch(e);
  for (auto& link : links_) link->Epoch(e);
}

void Base_Network::Print(std::ostream& f) {
  for (auto& node : nodes_) node->Print(f);
}

const char* Base_Network::Recup_Nom() const { return "UN_RESEAU"; }
void Base_Network::Creation_du_Reseau() {}
void Base_Network::Chargement_Des_Donnees() {}

Neurone_Sur_Un_Reseau* Base_Network::Node_At(int i) const {
  return i >= 0 && static_cast<std::size_t>(i) < nodes_.size() ? nodes_[i].get() : nullptr;
}

Lien_Sur_Un_Reseau* Base_Network::Link_At(int k) const {
  return k >= 0 && static_cast<std::size_t>(k) < links_.size() ? links_[k].get() : nullptr;
}

std::optional<std::string> Base_Network::Counts_Error(int64_t nodes, int64_t links) const {
  if (nodes == 0 && links == 0) return std::nullopt;
  return std::string("This kind of network holds no nodes or links.");
}

void Base_Network::Save_Nodes_Links(std::ostream& f) const {
  record_io::Put_Int(f, node_count_);
  f.put('\n');
  record_io::Put_Int(f, link_count_);
  f.put('\n');
  for (const auto& node : nodes_) node->Enregistrement(f);
  for (const auto& link : links_) link->Enregistrement(f);
}

void Base_Network::Load_Nodes_Links(std::istream& f) {
  int32_t nodes = 0;
  int32_t links = 0;
  if (!record_io::Read_Int32(f, nodes) || !record_io::Read_Int32(f, links)) {
    Fail(Read_Fault(f, "the node and link counts"));
    return;
  }
  if (auto reason = Counts_Error(nodes, links)) {
    Fail(*reason);
    return;
  }
  // Creation_du_Reseau takes its sizes from these members, so they must be set before it runs.
  node_count_ = nodes;
  link_count_ = links;
  Creation_du_Reseau();
  // A build failure has already emptied the network and recorded its reason. An error left from an
  // earlier attempt would also stop the load here, so it has to be cleared beforehand.
  if (!construction_error_.empty()) return;
  if (nodes_.size() != static_cast<std::size_t>(nodes) ||
      links_.size() != static_cast<std::size_t>(links)) {
    Fail("The network could not be built from the file's counts.");
    return;
  }
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    Neurone_Sur_Un_Reseau& node = *nodes_[i];
    // The sizes are taken before Lecture so that a record which resizes a set is caught; the
    // packed block has room only for the sizes it was built with.
    const int32_t value_size = node.Value_Set_Size();
    const int32_t error_size = node.Error_Set_Size();
    const std::string where = "the record of node " + std::to_string(i);
    node.Lecture(f);
    if (f.fail()) {
      Fail(Read_Fault(f, where));
      return;
    }
    if (node.Value_Set_Size() != value_size || node.Error_Set_Size() != error_size) {
      Fail("The network file gives " + where + " sets of sizes " +
           std::to_string(node.Value_Set_Size()) + " and " +
           std::to_string(node.Error_Set_Size()) + "; that node has " +
           std::to_string(value_size) + " and " + std::to_string(error_size) + ".");
      return;
    }
  }
  for (std::size_t k = 0; k < links_.size(); ++k) {
    Lien_Sur_Un_Reseau& link = *links_[k];
    const int value_size = link.Get_Set_Size();
    link.Lecture(f);
    if (f.fail()) {
      Fail(Read_Fault(f, "the record of link " + std::to_string(k)));
      return;
    }
    if (link.Get_Set_Size() != value_size) {
      Fail("The network file gives the record of link " + std::to_string(k) +
           " a value set of another size than the link's.");
      return;
    }
  }
}

bool Base_Network::Finish_Building() {
  std::size_t total = 0;
  int64_t list_entries = 0;
  for (const auto& node : nodes_) {
    total += static_cast<std::size_t>(node->Value_Set_Size() + node->Error_Set_Size());
    // A connected link appears in one node's Out list and another's In list, so 3 links must give
    // 6 entries in total.
    list_entries += node->In_Links().Count() + node->Out_Links().Count();
  }
  for (const auto& link : links_) total += static_cast<std::size_t>(link->Get_Set_Size());
  // Connect reports an element it could not allocate; a missing one leaves the graph incomplete.
  if (list_entries != 2 * static_cast<int64_t>(links_.size())) return false;
  // The nothrow form turns exhaustion into a null pointer, and at least one element is requested
  // so that an empty network still gets a block.
  set_storage_.reset(new (std::nothrow) double[total > 0 ? total : 1]);
  if (!set_storage_) return false;
  // Value sets first, then error sets, then link sets: the outputs of one layer, which the
  // walks read most, lie close together.
  double* next = set_storage_.get();
  std::size_t errors_at = 0;
  for (const auto& node : nodes_) errors_at += static_cast<std::size_t>(node->Value_Set_Size());
  // For two nodes with 2 values and 1 error each, values fill 0 to 3, errors 4 and 5, and link
  // sets start at 6. next_error therefore ends where the links begin.
  double* next_error = next + errors_at;
  for (auto& node : nodes_) {
    node->Adopt_Storage(next, next_error, &structure_changes_);
    next += node->Value_Set_Size();
    next_error += node->Error_Set_Size();
  }
  next = next_error;
  for (auto& link : links_) {
    link->Adopt_Storage(next, &structure_changes_);
    next += link->Get_Set_Size();
  }
  // Taken after the last adoption, so changes counted while sets move into the block are not
  // mistaken for later ones.
  structure_snapshot_ = structure_changes_;
  return true;
}
