/*
 * Builds, runs, trains and stores a network with one computing unit. The table order carries the
 * design: inputs come first, then the bias, then the unit at the back, so running, learning and
 * reading the output all go to nodes_.back(). Both the sized constructors and the file path check
 * the counts before Creation_du_Reseau builds from them. A failed network has empty tables, which
 * the operations test before touching a node.
 */
#include "engine/basic_reseau.h"

#include <cerrno>
#include <fstream>
#include <istream>
#include <ostream>
#include <system_error>

#include "engine/adaline.h"
#include "engine/graph.h"
#include "engine/layer_limits.h"
#include "engine/record_io.h"

BASIC_Reseau::BASIC_Reseau() = default;

BASIC_Reseau::BASIC_Reseau(int n) : BASIC_Reseau(n, 0.0) {}

BASIC_Reseau::BASIC_Reseau(int n, double learning_rate) {
  learning_rate_ = learning_rate;
  // For n = 3 this checks 5 nodes and 4 links. The sums are made in 64 bits, so a very large n
  // cannot overflow before it is checked.
  if (auto reason = Counts_Error(static_cast<int64_t>(n) + 2, static_cast<int64_t>(n) + 1)) {
    Fail(*reason);
    return;
  }
  node_count_ = n + 2;
  link_count_ = n + 1;
  Creation_du_Reseau();
}

BASIC_Reseau::BASIC_Reseau(const char* file_name) { Read_File(file_name); }

void BASIC_Reseau::Read_File(const char* file_name) {
  std::ifstream f(file_name);
  if (!f) {
    // errno is saved at once, because building the message could change it.
    const int error = errno;
    Fail(std::string("Cannot open the network file \"") + file_name +
         "\": " + std::generic_category().message(error) + ".");
    return;
  }
  Lecture(f);
}

std::optional<std::string> BASIC_Reseau::Counts_Error(int64_t nodes, int64_t links) const {
  if (nodes < 2 || nodes > kMaxNodes)
    return "A single-unit network has from 2 to " + std::to_string(kMaxNodes) + " nodes; got " +
           std::to_string(nodes) + ".";
  if (links != nodes - 1)
    return "A single-unit network of " + std::to_string(nodes) + " nodes has " +
           std::to_string(nodes - 1) + " links; got " + std::to_string(links) + ".";
  return std::nullopt;
}

int BASIC_Reseau::Input_Count() const {
  // An emptied network has node_count_ 0, which would otherwise give -2 inputs.
  return nodes_.empty() ? 0 : node_count_ - 2;
}

void BASIC_Reseau::Creation_du_Reseau() {
  nodes_.clear();
  links_.clear();
  const int32_t n = node_count_ - 2;
  try {
    nodes_.reserve(static_cast<std::size_t>(node_count_));
    links_.reserve(static_cast<std::size_t>(link_count_));
    // With n = 2, nodes 0 and 1 are inputs, 2 is the bias and 3 is the unit; links 0 to 2 run from
    // nodes 0 to 2 into node 3.
    for (int32_t i = 0; i < n; ++i) nodes_.push_back(std::make_unique<Neurones_En_Entree>());
    auto bias = std::make_unique<Bias_Node>();
    bias->Value_Set()[0] = 1.0;
    nodes_.push_back(std::move(bias));
    nodes_.push_back(std::make_unique<ADALINE_Node>(learning_rate_));
    for (int32_t k = 0; k <= n; ++k) links_.push_back(std::make_unique<ADALINE_Link>());
  } catch (const std::bad_alloc&) {
    Fail("Out of memory while building the network.");
    return;
  }
  // Connecting needs both tables complete. Finish_Building follows because it checks the link
  // lists made here before packing the sets.
  for (int32_t k = 0; k <= n; ++k) Connect(nodes_[k].get(), nodes_[n + 1].get(), links_[k].get());
  if (!Finish_Building()) Fail("Out of memory while building the network.");
}

void BASIC_Reseau::Run(int) {
  if (nodes_.empty()) return;
  Chargement_Des_Donnees();
  nodes_.back()->Run(0);
}

void BASIC_Reseau::Learn(int) {
  if (!nodes_.empty()) nodes_.back()->Learn(0);
}

double BASIC_Reseau::Recup_Valeur(int) const {
  return nodes_.empty() ? 0.0 : nodes_.back()->Recup_Valeur(0);
}

void BASIC_Reseau::MAJ_Valeur(double v, int i) {
  if (i >= 0 && i < Input_Count()) nodes_[i]->MAJ_Valeur(v, 0);
}

void BASIC_Reseau::MAJ_Valeur(const Configuration* p) {
  // Extra configuration values are ignored, and inputs beyond a short configuration keep their
  // previous values. p must not be null.
  const int n = std::min(p->In_Size(), Input_Count());
  for (int i = 0; i < n; ++i) nodes_[i]->MAJ_Valeur(p->In(i), 0);
}

const char* BASIC_Reseau::Recup_Nom() const { return "BASIC_Reseau"; }

void BASIC_Reseau::Chargement_Des_Donnees() {
  LList& in = In_Links();
  if (in.Count() == 0) return;
  in.Reset_To_Head();
  // The list carries its own cursor, so it is rewound before the walk. Links beyond the last input
  // are dropped by the range check in MAJ_Valeur.
  for (int i = 0; i < in.Count(); ++i, in.Next()) MAJ_Valeur(in.Curr()->In_Value(0), i);
}

void BASIC_Reseau::Enregistrement(std::ostream& f) const {
  record_io::Put_Int(f, identifier_);
  f.put('\n');
  Save_Nodes_Links(f);
}

bool BASIC_Reseau::Begin_Lecture(std::istream& f) {
  Destroy_Contents();
  // Clearing the old error lets a network that failed before be read again, since Load_Nodes_Links
  // stops on a recorded one.
  construction_error_.clear();
  int32_t id = 0;
  if (!record_io::Read_Int32(f, id)) {
    Fail(f.eof() ? "The network file is empty or ends before its identifier."
                 : "The network file's identifier does not parse.");
    return false;
  }
  identifier_ = id;
  return true;
}

void BASIC_Reseau::Lecture(std::istream& f) {
  if (!Begin_Lecture(f)) return;
  Load_Nodes_Links(f);
}
