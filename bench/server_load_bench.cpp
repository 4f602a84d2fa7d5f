// Thinking under load: throughput and latency of thinking requests while the server also
// trains networks that cannot converge and receives garbage. A plain report, no timing
// assertion. The program starts its own cogitron with a temporary store and needs a session
// bus of its own (docs/benchmarks.md):
//   dbus-run-session --config-file=BUILD/dbus/session.conf -- BUILD/bench/server_load_bench
// Arguments: [threads] [thinks per thread] (default 16 and 500): `threads` requests in the
// server at once.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/bus/application.h"
#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"
#include "protocol/codec.h"
#include "bench/bench_server.h"
#include "protocol/protocol.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Message;

constexpr const char* kBenchSig = "application/x-vnd.Cogitron-LoadBench";
constexpr int kInputs = 17;
// Learning requests kept running during the loaded phase: trainer-sized (17-8-1, 100 patterns)
// and contradictory, so each trains to the pass bound.
constexpr int kLearningLoad = 4;
constexpr int kAnswerWaitSeconds = 600;

Message ThinkRequest(int64_t id) {
  protocol::ThinkRequest thinking;
  thinking.owner = kBenchSig;
  // The first input carries the request's number: the 'thok' echoes it in "YouSend".
  std::vector<double> vector(kInputs, 0.5);
  vector[0] = double(id);
  thinking.inputs = {vector};
  // Its own requests are well formed: a failure here is a fault of the program.
  platform::Result<platform::Message> encoded = protocol::EncodeThinkRequest(thinking);
  if (!encoded.ok()) std::abort();
  Message request = std::move(encoded).value();
  return request;
}

Message LearnRequest(bool contradictory) {
  protocol::LearnRequest learning;
  learning.learning_rate = 0.45;
  learning.momentum_term = 0.9;
  learning.tolerance = 0.2;
  learning.owner = kBenchSig;
  learning.layers = {kInputs, 8, 1};
  for (int k = 0; k < 100; ++k) {
    const bool high = k % 2 == 1;
    learning.inputs.push_back(std::vector<double>(kInputs, contradictory ? 0.5 : high ? 0.9 : 0.1));
    learning.outputs.push_back({high ? 0.7 : 0.3});
  }
  // Its own requests are well formed: a failure here is a fault of the program.
  platform::Result<platform::Message> encoded = protocol::EncodeLearnRequest(learning);
  if (!encoded.ok()) std::abort();
  Message request = std::move(encoded).value();
  return request;
}

// What reached the bench application: arrival times of 'thok' by request number, and
// the count of learning answers.
class Arrivals {
 public:
  void Thought(int64_t id) {
    std::lock_guard guard(mutex_);
    arrived_[id] = Clock::now();
    changed_.notify_all();
  }
  void Learned() {
    std::lock_guard guard(mutex_);
    ++learned_;
    changed_.notify_all();
  }
  // Waits until `count` thoughts arrived in all, or the time is up.
  bool WaitForThoughts(size_t count) {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, std::chrono::seconds(kAnswerWaitSeconds),
                             [&] { return arrived_.size() >= count; });
  }
  // Waits for the 'thok' of request `id`.
  bool WaitForThought(int64_t id) {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, std::chrono::seconds(kAnswerWaitSeconds),
                             [&] { return arrived_.count(id) != 0; });
  }
  bool WaitForLearned(int count) {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, std::chrono::seconds(kAnswerWaitSeconds),
                             [&] { return learned_ >= count; });
  }
  int LearnedCount() {
    std::lock_guard guard(mutex_);
    return learned_;
  }
  Clock::time_point ArrivalOf(int64_t id) {
    std::lock_guard guard(mutex_);
    return arrived_.at(id);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::unordered_map<int64_t, Clock::time_point> arrived_;
  int learned_ = 0;
};

Arrivals arrivals;

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, size_t(p / 100.0 * double(values.size())));
  return values[at];
}

struct PhaseResult {
  double seconds = 0;
  std::vector<double> latencies_ms;  // send to 'thok'
  std::vector<double> acks_ms;       // send to the acknowledgement
  int failed = 0;
};

// `threads` threads each send `thinks` thinking requests one after the other, each request
// once the answer to the one before it has arrived: `threads` requests are in the server at
// once. Request numbers start at `first`.
PhaseResult ThinkPhase(int threads, int thinks, int64_t first) {
  std::vector<Clock::time_point> sent(size_t(threads) * size_t(thinks));
  std::vector<double> acks(sent.size());
  std::atomic<int> failed{0};
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> senders;
  for (int t = 0; t < threads; ++t) {
    senders.emplace_back([&, t] {
      const platform::Messenger server(protocol::COGITRON_SIG);
      for (int n = 0; n < thinks; ++n) {
        const size_t index = size_t(t) * size_t(thinks) + size_t(n);
        const Message request = ThinkRequest(first + int64_t(index));
        Message ack;
        sent[index] = Clock::now();
        if (server.SendMessage(request, &ack) != platform::B_OK || !protocol::IsAcknowledged(ack))
          ++failed;
        acks[index] = std::chrono::duration<double, std::milli>(Clock::now() - sent[index]).count();
        if (!arrivals.WaitForThought(first + int64_t(index))) ++failed;
      }
    });
  }
  for (std::thread& sender : senders) sender.join();
  PhaseResult result;
  result.failed = failed;
  if (!arrivals.WaitForThoughts(size_t(first) + sent.size())) {
    std::fputs("server_load_bench: thinking answers are missing\n", stderr);
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (size_t index = 0; index < sent.size(); ++index) {
    result.latencies_ms.push_back(std::chrono::duration<double, std::milli>(
                                      arrivals.ArrivalOf(first + int64_t(index)) - sent[index])
                                      .count());
  }
  result.acks_ms = std::move(acks);
  return result;
}

void Report(const char* phase, const PhaseResult& result) {
  std::printf(
      "%-28s %6zu thinks in %6.2f s = %7.0f /s   latency ms p50 %6.2f p90 %6.2f p99 %6.2f "
      "max %7.2f   ack ms p50 %5.2f p99 %5.2f%s\n",
      phase, result.latencies_ms.size(), result.seconds,
      double(result.latencies_ms.size()) / result.seconds, Percentile(result.latencies_ms, 50),
      Percentile(result.latencies_ms, 90), Percentile(result.latencies_ms, 99),
      Percentile(result.latencies_ms, 100), Percentile(result.acks_ms, 50),
      Percentile(result.acks_ms, 99), result.failed ? "  (sends failed)" : "");
  std::fflush(stdout);
}

class LoadBenchApp : public platform::Application {
 public:
  LoadBenchApp(int threads, int thinks)
      : platform::Application(kBenchSig), threads_(threads), thinks_(thinks) {}
  ~LoadBenchApp() override {
    if (runner_.joinable()) runner_.join();
  }

  void ReadyToRun() override {
    if (AnotherInstanceRuns()) {
      std::fputs("server_load_bench: another one runs on this bus\n", stderr);
      Quit();
      return;
    }
    runner_ = std::thread([this] {
      Measure();
      Quit();
    });
  }

  void MessageReceived(Message& message) override {
    if (message.what == protocol::MSG_THINK_OK) {
      double id = -1;
      if (message.FindDouble(protocol::FIELD_YOU_SEND, &id) == platform::B_OK) {
        arrivals.Thought(int64_t(id));
      }
    } else if (message.what == protocol::MSG_LEARN_OK || message.what == protocol::MSG_ERROR) {
      arrivals.Learned();
    } else if (message.what == platform::B_QUIT_REQUESTED) {
      platform::Application::MessageReceived(message);
    }
  }

 private:
  void Measure() {
    const platform::Messenger server(protocol::COGITRON_SIG);
    Message ack;
    if (server.SendMessage(LearnRequest(false), &ack) != platform::B_OK || !arrivals.WaitForLearned(1)) {
      std::fputs("server_load_bench: the network to think with was not learned\n", stderr);
      return;
    }
    const int64_t per_phase = int64_t(threads_) * thinks_;
    std::printf("%d threads x %d thinking requests of one 17-input vector per phase\n", threads_,
                thinks_);
    Report("quiet server", ThinkPhase(threads_, thinks_, 0));

    // The load: trainer-sized learns that cannot converge, sent again as each ends, and
    // garbage messages, while the same thinking runs again.
    std::atomic<bool> loading{true};
    std::atomic<int> garbage_sent{0};
    const int learned_before = arrivals.LearnedCount();
    std::thread load([&] {
      int sent = 0;
      const Message garbage(platform::FourCC("junk"));
      while (loading) {
        for (; sent - (arrivals.LearnedCount() - 1) < kLearningLoad; ++sent) {
          Message reply;
          server.SendMessage(LearnRequest(true), &reply);
        }
        Message reply;
        server.SendMessage(garbage, &reply);
        ++garbage_sent;
      }
    });
    Report("with learning and garbage", ThinkPhase(threads_, thinks_, per_phase));
    loading = false;
    load.join();
    std::printf("meanwhile: %d learning jobs training throughout (%d ended at their bound and "
                "were sent again), %d garbage messages\n",
                kLearningLoad, arrivals.LearnedCount() - learned_before, garbage_sent.load());
  }

  int threads_;
  int thinks_;
  std::thread runner_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 16;
  const int thinks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
  if (bench::ServerRuns()) {
    std::fputs("server_load_bench: a cogitron runs already; run it on a bus of its own\n", stderr);
    return 1;
  }
  QTemporaryDir data;
  bench::BenchServer server;
  if (!server.Start(data.path())) {
    std::fputs("server_load_bench: cogitron did not start\n", stderr);
    return 1;
  }
  int status = 0;
  {
    LoadBenchApp app(threads, thinks);
    status = app.Run();
  }
  server.Stop(60000);
  return status;
}
