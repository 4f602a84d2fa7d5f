// engine_bench: the server's network (Cogitron_Network) against FANN and a flat-array reference
// of the same algorithm, on the trainer's 17-8-1 shape, learning rate 0.45, momentum 0.9 and a
// fixed set of 100 typing patterns. Measures one pattern step, one forward run, training to
// tolerance 0.01 and the network file, checks first that the networks agree, and ends with the
// ratios engine/FANN and engine/reference. See docs/benchmarks.md.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine_agreement.h"
#include "bench/engine_fann.h"
#include "bench/engine_patterns.h"
#include "bench/engine_report.h"
#include "bench/flat_reference.h"
#include "engine/cogitron_network.h"
#include "engine/graph.h"
#include "engine/reseau_backpropagation.h"
#include "engine/training.h"

namespace {

constexpr int32_t kSizes[] = {17, 8, 1};
constexpr double kLearningRate = 0.45;
constexpr double kMomentum = 0.9;
constexpr double kTolerance = 0.01;

const TypingPatterns& Patterns() {
  static const TypingPatterns patterns = Make_Typing_Patterns();
  return patterns;
}

const std::vector<Configuration>& Configurations() {
  static const std::vector<Configuration> configurations = As_Configurations(Patterns());
  return configurations;
}

int Next_Pattern(int p) { return p + 1 == kPatternCount ? 0 : p + 1; }

// Where the file benchmark writes; made by main, removed at the end.
std::filesystem::path& Work_Directory() {
  static std::filesystem::path directory;
  return directory;
}

// A freshly built server network from the benchmark's seed; null (with the benchmark marked as
// failed) when it could not be built.
template <class Network>
std::unique_ptr<Network> Build(benchmark::State& state) {
  srand(kWeightSeed);
  auto network = std::make_unique<Network>(kLearningRate, kMomentum, 3, kSizes);
  if (!network->Construction_Error().empty()) {
    state.SkipWithError(network->Construction_Error().c_str());
    return nullptr;
  }
  return network;
}

// The reference with the engine's initial weights: one Random(-1, 1) draw per link, in
// link-table order, from the same seed.
FlatNetwork Build_Flat() {
  srand(kWeightSeed);
  FlatNetwork flat(kSizes, kLearningRate, kMomentum);
  for (double& w : flat.Weights()) w = Random(-1.0, 1.0);
  return flat;
}

// (a) One pattern step: set inputs, run, set desired outputs, learn.

template <class Network>
void Engine_Pattern_Step(benchmark::State& state) {
  const auto network = Build<Network>(state);
  if (!network) return;
  const std::vector<Configuration>& patterns = Configurations();
  int p = 0;
  for (auto _ : state) {
    network->MAJ_Valeur(&patterns[p]);
    network->Run(0);
    network->MAJ_Valeur_Sortie(&patterns[p]);
    network->Learn(0);
    benchmark::DoNotOptimize(network->Recup_Valeur(0));
    p = Next_Pattern(p);
  }
}

void Fann_Pattern_Step(benchmark::State& state) {
  srand(kWeightSeed);
  const FannNetwork ann = Make_Fann_17_8_1();
  if (!ann) return state.SkipWithError("FANN could not create its network");
  TypingPatterns patterns = Patterns();  // fann_train takes non-const arrays
  int p = 0;
  for (auto _ : state) {
    fann_train(ann.get(), patterns.Row(p), &patterns.targets[p]);
    benchmark::ClobberMemory();
    p = Next_Pattern(p);
  }
}

void Reference_Pattern_Step(benchmark::State& state) {
  FlatNetwork flat = Build_Flat();
  const TypingPatterns& patterns = Patterns();
  int p = 0;
  for (auto _ : state) {
    flat.Set_Inputs(patterns.Row(p));
    flat.Run();
    flat.Set_Targets(&patterns.targets[p]);
    flat.Learn();
    benchmark::DoNotOptimize(flat.Output(0));
    p = Next_Pattern(p);
  }
}

// (b) One forward run: set inputs, run.

template <class Network>
void Engine_Forward_Run(benchmark::State& state) {
  const auto network = Build<Network>(state);
  if (!network) return;
  const std::vector<Configuration>& patterns = Configurations();
  int p = 0;
  for (auto _ : state) {
    network->MAJ_Valeur(&patterns[p]);
    network->Run(0);
    benchmark::DoNotOptimize(network->Recup_Valeur(0));
    p = Next_Pattern(p);
  }
}

void Fann_Forward_Run(benchmark::State& state) {
  srand(kWeightSeed);
  const FannNetwork ann = Make_Fann_17_8_1();
  if (!ann) return state.SkipWithError("FANN could not create its network");
  TypingPatterns patterns = Patterns();  // fann_run takes a non-const array
  int p = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fann_run(ann.get(), patterns.Row(p))[0]);
    p = Next_Pattern(p);
  }
}

void Reference_Forward_Run(benchmark::State& state) {
  FlatNetwork flat = Build_Flat();
  const TypingPatterns& patterns = Patterns();
  int p = 0;
  for (auto _ : state) {
    flat.Set_Inputs(patterns.Row(p));
    flat.Run();
    benchmark::DoNotOptimize(flat.Output(0));
    p = Next_Pattern(p);
  }
}

// (c) Training from freshly built weights until every pattern is within tolerance (building
// the network is not timed).

void Engine_Training(benchmark::State& state) {
  TrainingResult result;
  for (auto _ : state) {
    state.PauseTiming();
    auto network = Build<Cogitron_Network>(state);
    if (!network) return;
    state.ResumeTiming();
    result = Train(*network, Configurations(), 1, kTolerance, kMaxTrainingPasses);
    if (!result.error.empty()) return state.SkipWithError(result.error.c_str());
    state.PauseTiming();
    network.reset();
    state.ResumeTiming();
  }
  state.counters["passes"] = static_cast<double>(result.passes);
  state.counters["converged"] = result.converged ? 1.0 : 0.0;
}

void Reference_Training(benchmark::State& state) {
  const TypingPatterns& patterns = Patterns();
  FlatTrainingResult result;
  for (auto _ : state) {
    state.PauseTiming();
    FlatNetwork flat = Build_Flat();
    state.ResumeTiming();
    result = Train_Flat(flat, patterns.inputs.data(), patterns.targets.data(), kPatternCount,
                        kTolerance, kMaxTrainingPasses);
  }
  state.counters["passes"] = static_cast<double>(result.passes);
  state.counters["converged"] = result.converged ? 1.0 : 0.0;
}

// (d) The network file: writing it, and rebuilding the network from it.

std::filesystem::path Network_File() { return Work_Directory() / "network"; }

bool Write_Network(const Cogitron_Network& network, const std::filesystem::path& path) {
  std::ofstream file(path);
  network.Enregistrement(file);
  file.close();
  return static_cast<bool>(file);
}

// A network after one pass over the patterns, so that every record holds real values.
std::unique_ptr<Cogitron_Network> Trained_For_One_Pass(benchmark::State& state) {
  auto network = Build<Cogitron_Network>(state);
  if (network) Train(*network, Configurations(), 1, kTolerance, 1);
  return network;
}

void Engine_File_Write(benchmark::State& state) {
  const auto network = Trained_For_One_Pass(state);
  if (!network) return;
  const std::filesystem::path path = Network_File();
  for (auto _ : state)
    if (!Write_Network(*network, path)) return state.SkipWithError("cannot write the file");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

void Engine_File_Read(benchmark::State& state) {
  const auto written = Trained_For_One_Pass(state);
  if (!written) return;
  const std::filesystem::path path = Network_File();
  if (!Write_Network(*written, path)) return state.SkipWithError("cannot write the file");
  for (auto _ : state) {
    Cogitron_Network network(path.string());
    if (!network.Construction_Error().empty())
      return state.SkipWithError(network.Construction_Error().c_str());
    benchmark::DoNotOptimize(network.Link_Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

void Register_Benchmarks() {
  using benchmark::RegisterBenchmark;
  RegisterBenchmark(kPatternStepEngine, Engine_Pattern_Step<Cogitron_Network>);
  RegisterBenchmark(kPatternStepVirtual, Engine_Pattern_Step<Reseau_Backpropagation>);
  RegisterBenchmark(kPatternStepFann, Fann_Pattern_Step);
  RegisterBenchmark(kPatternStepReference, Reference_Pattern_Step);
  RegisterBenchmark(kForwardRunEngine, Engine_Forward_Run<Cogitron_Network>);
  RegisterBenchmark(kForwardRunVirtual, Engine_Forward_Run<Reseau_Backpropagation>);
  RegisterBenchmark(kForwardRunFann, Fann_Forward_Run);
  RegisterBenchmark(kForwardRunReference, Reference_Forward_Run);
  RegisterBenchmark(kTrainingEngine, Engine_Training)->Unit(benchmark::kMillisecond);
  RegisterBenchmark(kTrainingReference, Reference_Training)->Unit(benchmark::kMillisecond);
  RegisterBenchmark("file_write/engine", Engine_File_Write)->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("file_read/engine", Engine_File_Read)->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const bool agree = Check_Agreement(Patterns(), std::cout);
  std::cout << std::endl;

  std::error_code error;
  Work_Directory() = std::filesystem::temp_directory_path(error) /
                     ("cogitron-engine-bench-" + std::to_string(getpid()));
  if (error || !std::filesystem::create_directories(Work_Directory(), error)) {
    std::cerr << "engine_bench: cannot make a work directory under the temporary directory: "
              << error.message() << '\n';
    return 1;
  }

  Register_Benchmarks();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(Work_Directory(), error);

  reporter.Print_Summary(std::cout);
  if (!agree)
    std::cout << "WARNING: the networks disagree (see above); the ratios compare different work\n";
  return 0;
}
