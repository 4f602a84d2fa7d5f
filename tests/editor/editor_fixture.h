#pragma once
// "An editor on a private bus with a trained network": the real cogitron with a store of its
// own, a network of the trainer trained through it (a 'less' built by the codec from a
// synthetic user rhythm and impostor rhythms), and a scribio application object run in this
// test process, its alerts and file panels answered by the test.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/text_app.h"
#include "editor/text_window.h"
#include "platform/core/result.h"
#include "platform/gui/alert.h"
#include "typing/recognition/adaptive_recogniser.h"
#include "server_harness.h"
#include "synthetic_typist.h"

namespace editor_test {

// Alerts the test has seen, and how they are answered (button 0 unless told otherwise).
struct AlertBook {
  std::vector<platform::gui::AlertContent> seen;
  std::function<int32_t(const platform::gui::AlertContent&)> answer;
  std::vector<std::string> Texts() const;
};

class EditorOnBus : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Runs `body` inside the application's Run (its event loop), then ends the run unless the
  // application ended by itself. Gives Run's result.
  int RunApp(const std::function<void()>& body);
  // Waits (running events) until `done` holds; false after the guard of 20 s.
  static bool Until(const std::function<bool()>& done);
  static void Drain();

  // Replaces the application (the one made by SetUp is destroyed first).
  void UseApp(std::unique_ptr<editor::TextApp> app);

  // The login window is up and its presence check has passed.
  bool LoginReady();
  // Types `word` into the login field in `rhythm` (letters as given) and clicks Login.
  void TypeWord(const std::string& word, const Rhythm& rhythm);
  void PressLogin();
  // Logs in with the user's rhythm and waits for the first document window.
  bool LogIn();

  // The document windows now open, in the order they were made.
  static std::vector<editor::TextWindow*> DocumentWindows();
  // The 'thok' answers that reached the application so far.
  const std::vector<platform::Message>& Answers() const { return *answers_; }

  // Learns TrainingBook() with the adaptive recogniser (layers 18, 8, 1) through this
  // suite's server, as the trainer does, and saves at `profile_path` the profile of the
  // network stored then. The suite's trained network is replaced by it.
  static void EnrolAdaptive(const std::string& profile_path);
  // Saves at `path` the adaptive profile of TrainingBook() tied to the network stored now,
  // with `threshold` (none: the enrolment's own), and gives it.
  static platform::Result<recognition::RecognitionProfile> SaveTrainingProfile(
      const std::string& path, std::optional<double> threshold = std::nullopt);

  static server_test::ServerProcess* Server() { return server_.get(); }
  static std::string StoreDirectory();

  // The count of refused logins of this test alone.
  QTemporaryDir tries_;
  std::unique_ptr<editor::TextApp> app_;
  AlertBook alerts_;
  std::vector<std::string> panel_choices_;  // the next save or open panel chooses these
  quint64 clock_ms_ = 1'000'000;            // event times of the keys typed

 private:
  std::shared_ptr<std::vector<platform::Message>> answers_ =
      std::make_shared<std::vector<platform::Message>>();
  static std::unique_ptr<server_test::ServerProcess> server_;
};

}  // namespace editor_test
