// The server's own overhead. A client program (this one) sends requests to a cogitron that it
// started with a store of its own, and times each one from the send to the answer that
// reaches its application. Beside it, the engine alone does the same work in this process:
// loading the stored network and running it for a thinking request; building and training
// the network from the very seed the server used for a learning request, so that both train
// for the same number of passes (checked by comparing the two networks' outputs).
// Printed per benchmark: medians of the server round trip, of the engine and of their ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/cogitron_network.h"
#include "engine/training.h"
#include "platform/bus/application.h"
#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"
#include "protocol/codec.h"
#include "bench/bench_server.h"
#include "protocol/protocol.h"
#include "server/learn_process.h"
#include "store/network_store.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Message;

constexpr const char* kBenchSig = "application/x-vnd.Cogitron-Bench";
constexpr int kInputs = 17;
constexpr int32_t kLayers[] = {17, 8, 1};
constexpr int kPatterns = 100;
// The trainer's parameters.
constexpr double kLearningRate = 0.45;
constexpr double kMomentum = 0.9;
constexpr double kTolerance = 0.01;
// How long the benchmark waits for one answer (training may run 100 000 passes).
constexpr int kAnswerWaitSeconds = 600;

struct Pattern {
  std::vector<double> inputs;
  double output;
};

// Timing vectors shaped like the trainer's: 50 rows of one typist around a profile of hold
// times and gaps (in units of 0.1 s), 50 of impostors with profiles of their own; fixed seed.
std::vector<Pattern> TypingPatterns() {
  std::mt19937 random(20240601);
  std::uniform_real_distribution<double> profile(0.5, 1.5);
  std::uniform_real_distribution<double> other(0.7, 1.3);
  std::normal_distribution<double> jitter(0.0, 0.05);
  std::vector<double> user(kInputs);
  for (double& value : user) value = profile(random);
  std::vector<Pattern> patterns;
  for (int k = 0; k < kPatterns; ++k) {
    const bool impostor = k % 2 == 1;
    std::vector<double> base = user;
    if (impostor) {
      for (double& value : base) value *= other(random);
    }
    Pattern pattern{std::vector<double>(kInputs), impostor ? 0.0 : 1.0};
    for (int j = 0; j < kInputs; ++j) pattern.inputs[j] = base[j] * (1.0 + jitter(random));
    patterns.push_back(std::move(pattern));
  }
  return patterns;
}

Message LearnRequest(const std::vector<Pattern>& patterns, double tolerance) {
  protocol::LearnRequest learning;
  learning.learning_rate = kLearningRate;
  learning.momentum_term = kMomentum;
  learning.tolerance = tolerance;
  learning.owner = kBenchSig;
  learning.layers.assign(std::begin(kLayers), std::end(kLayers));
  for (const Pattern& pattern : patterns) {
    learning.inputs.push_back(pattern.inputs);
    learning.outputs.push_back({pattern.output});
  }
  // Its own requests are well formed: a failure here is a fault of the program.
  platform::Result<platform::Message> encoded = protocol::EncodeLearnRequest(learning);
  if (!encoded.ok()) std::abort();
  Message request = std::move(encoded).value();
  return request;
}

std::vector<Configuration> EnginePatterns(const std::vector<Pattern>& patterns) {
  std::vector<Configuration> configurations;
  for (size_t k = 0; k < patterns.size(); ++k) {
    configurations.emplace_back(kInputs, 1, int(k + 1), patterns[k].inputs.data(),
                                &patterns[k].output);
  }
  return configurations;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Messages that reached the bench application, for the benchmark thread.
class Mailbox {
 public:
  void Put(Message message) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      messages_.push_back(std::move(message));
    }
    arrived_.notify_one();
  }
  std::optional<Message> Take(int seconds) {
    std::unique_lock<std::mutex> guard(mutex_);
    if (!arrived_.wait_for(guard, std::chrono::seconds(seconds), [this] { return !messages_.empty(); }))
      return std::nullopt;
    Message message = std::move(messages_.front());
    messages_.pop_front();
    return message;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Message> messages_;
};

Mailbox mailbox;
std::string store_directory;  // the store of the cogitron this benchmark started

// Sends `request` to cogitron, waits for its acknowledgement and its answer.
std::optional<Message> Ask(const Message& request) {
  Message ack;
  if (platform::Messenger(protocol::COGITRON_SIG).SendMessage(request, &ack) != platform::B_OK ||
      !protocol::IsAcknowledged(ack)) {
    return std::nullopt;
  }
  return mailbox.Take(kAnswerWaitSeconds);
}

std::string ErrorText(const Message& message) { return protocol::ErrorText(message); }

// The path of the bench's stored network of generation 0.
std::string CurrentNetworkPath() {
  store::NetworkStore store(store_directory);
  if (!store.PrepareStore().ok()) return std::string();
  const platform::Result<store::FoundNetwork> found = store.FindNetworkFile(kBenchSig, 0);
  return found.ok() ? found->path : std::string();
}

// Medians of the server's and the engine's times, of the time the server adds and of the
// ratio server / engine: pair by pair when the times come in pairs (the same training twice),
// else from the two medians.
void ReportRatio(benchmark::State& state, const char* unit, double scale,
                 const std::vector<double>& server, const std::vector<double>& engine,
                 bool paired) {
  const double server_median = Median(server);
  const double engine_median = Median(engine);
  double added = server_median - engine_median;
  double ratio = engine_median > 0 ? server_median / engine_median : 0.0;
  if (paired) {
    std::vector<double> differences;
    std::vector<double> ratios;
    for (size_t n = 0; n < server.size() && n < engine.size(); ++n) {
      differences.push_back(server[n] - engine[n]);
      if (engine[n] > 0) ratios.push_back(server[n] / engine[n]);
    }
    added = Median(differences);
    ratio = Median(ratios);
  }
  state.counters[std::string("server_") + unit] = server_median * scale;
  state.counters[std::string("engine_") + unit] = engine_median * scale;
  state.counters[std::string("added_") + unit] = added * scale;
  state.counters["server/engine"] = ratio;
}

// From sending 'thin' with one vector to receiving 'thok', against a stored 17-8-1 network;
// beside it, the engine loading that network from its file and running the vector.
void BM_ThinkingRequest(benchmark::State& state) {
  const std::vector<Pattern> patterns = TypingPatterns();
  std::optional<Message> learned = Ask(LearnRequest(patterns, 0.2));
  if (!learned || learned->what != protocol::MSG_LEARN_OK) {
    state.SkipWithError("the network to think with was not learned");
    return;
  }
  const std::string path = CurrentNetworkPath();
  protocol::ThinkRequest thinking;
  thinking.owner = kBenchSig;
  thinking.inputs = {patterns[0].inputs};
  // Its own requests are well formed: a failure here is a fault of the program.
  platform::Result<platform::Message> encoded = protocol::EncodeThinkRequest(thinking);
  if (!encoded.ok()) std::abort();
  Message request = std::move(encoded).value();

  std::vector<double> server_times;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    std::optional<Message> answer = Ask(request);
    const double seconds = SecondsSince(start);
    if (!answer || answer->what != protocol::MSG_THINK_OK) {
      state.SkipWithError("no 'thok'");
      return;
    }
    state.SetIterationTime(seconds);
    server_times.push_back(seconds);
  }

  std::vector<double> engine_times;
  for (size_t n = 0; n < server_times.size(); ++n) {
    const Clock::time_point start = Clock::now();
    Cogitron_Network network(path);
    const Configuration pattern(kInputs, 1, 1, patterns[0].inputs.data());
    network.MAJ_Valeur(&pattern);
    network.Run(0);
    benchmark::DoNotOptimize(network.Recup_Valeur(0));
    engine_times.push_back(SecondsSince(start));
  }
  ReportRatio(state, "us", 1e6, server_times, engine_times, false);
}
BENCHMARK(BM_ThinkingRequest)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

// A message of another code: only the acknowledgement, the part of every request's round
// trip that is the bus and the server's message loop.
void BM_Acknowledgement(benchmark::State& state) {
  const Message request(platform::FourCC("bnch"));
  const platform::Messenger server(protocol::COGITRON_SIG);
  std::vector<double> times;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Message ack;
    if (server.SendMessage(request, &ack) != platform::B_OK || !protocol::IsAcknowledged(ack)) {
      state.SkipWithError("no 'rslt'");
      return;
    }
    const double seconds = SecondsSince(start);
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
  state.counters["median_us"] = Median(times) * 1e6;
}
BENCHMARK(BM_Acknowledgement)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The outputs of the network stored in `path` for every pattern: networks with the same
// weights give the same outputs to the last bit (node identifiers in the file may differ).
std::vector<double> OutputsOf(const std::string& path, const std::vector<Configuration>& patterns) {
  Cogitron_Network network(path);
  std::vector<double> outputs;
  for (const Configuration& pattern : patterns) {
    network.MAJ_Valeur(&pattern);
    network.Run(0);
    outputs.push_back(network.Recup_Valeur(0));
  }
  return outputs;
}

// The engine's part of a learning job started at `second`: seeding, building, training.
// Gives the time it took, and the trained network's outputs once written and read back.
std::pair<double, std::vector<double>> TrainLikeTheServer(
    const std::vector<Configuration>& patterns, int64_t second, double tolerance) {
  const Clock::time_point start = Clock::now();
  std::srand(unsigned(second));
  Cogitron_Network network(kLearningRate, kMomentum, 3, kLayers);
  Train(network, patterns, 1, tolerance, server::kMaxTrainingPasses);
  const double seconds = SecondsSince(start);
  const std::string path = store_directory + ".engine";
  {
    std::ofstream file(path, std::ios::trunc);
    network.Enregistrement(file);
  }
  return {seconds, OutputsOf(path, patterns)};
}

// From sending 'less' with 100 patterns to receiving 'leok'; beside it, the engine training
// the same patterns from the seed the server drew (the second its job started).
void BM_LearningRequest(benchmark::State& state) {
  const double tolerance = kTolerance;
  const std::vector<Pattern> patterns = TypingPatterns();
  const std::vector<Configuration> configurations = EnginePatterns(patterns);
  const Message request = LearnRequest(patterns, tolerance);

  std::vector<double> server_times;
  std::vector<double> engine_times;
  int not_converged = 0;
  for (auto _ : state) {
    const int64_t first_second = int64_t(std::time(nullptr));
    const Clock::time_point start = Clock::now();
    std::optional<Message> answer = Ask(request);
    const double seconds = SecondsSince(start);
    const int64_t last_second = int64_t(std::time(nullptr));
    if (!answer) {
      state.SkipWithError("no answer to 'less'");
      return;
    }
    state.SetIterationTime(seconds);
    if (answer->what != protocol::MSG_LEARN_OK) {
      // Did not converge: the seed cannot be confirmed from a stored file.
      ++not_converged;
      std::fprintf(stderr, "learning request: %s\n", ErrorText(*answer).c_str());
      continue;
    }
    const std::vector<double> stored = OutputsOf(CurrentNetworkPath(), configurations);
    for (int64_t second = first_second; second <= last_second; ++second) {
      auto [engine_seconds, outputs] = TrainLikeTheServer(configurations, second, tolerance);
      if (outputs == stored) {
        server_times.push_back(seconds);
        engine_times.push_back(engine_seconds);
        break;
      }
    }
  }
  if (server_times.empty()) {
    state.SkipWithError("no learning request could be matched with the engine's training");
    return;
  }
  ReportRatio(state, "ms", 1e3, server_times, engine_times, true);
  state.counters["matched"] = double(server_times.size());
  state.counters["not_converged"] = not_converged;
}
BENCHMARK(BM_LearningRequest)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// The bench's own application: receives cogitron's answers and runs the benchmarks in a
// thread of their own, so that its main thread stays free to deliver them.
class BenchApp : public platform::Application {
 public:
  BenchApp() : platform::Application(kBenchSig) {}
  ~BenchApp() override {
    if (runner_.joinable()) runner_.join();
  }

  void ReadyToRun() override {
    if (AnotherInstanceRuns()) {
      std::fputs("server_bench: another server_bench runs on this bus\n", stderr);
      Quit();
      return;
    }
    runner_ = std::thread([this] {
      benchmark::RunSpecifiedBenchmarks();
      Quit();
    });
  }
  void MessageReceived(Message& message) override {
    if (message.what == platform::B_QUIT_REQUESTED) return platform::Application::MessageReceived(message);
    mailbox.Put(message);
  }

 private:
  std::thread runner_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (bench::ServerRuns()) {
    std::fputs("server_bench: a cogitron runs already; run the benchmark on a bus of its own\n",
               stderr);
    return 1;
  }

  QTemporaryDir data;
  store_directory = data.path().toStdString() + "/cogitron";
  bench::BenchServer server;
  if (!server.Start(data.path())) {
    std::fputs("server_bench: cogitron did not start\n", stderr);
    return 1;
  }

  int status = 0;
  {
    BenchApp app;
    status = app.Run();
  }
  server.Stop(10000);
  benchmark::Shutdown();
  return status;
}
