#pragma once
// A one-line spinner with the elapsed time on standard error, shown only when standard error
// is a terminal; it draws nothing at all otherwise.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <string>

namespace cli {

class Spinner : public QObject {
 public:
  Spinner();
  ~Spinner() override;

  // Shows `label` and starts turning; the elapsed time counts from the first Start.
  void Start(const std::string& label);
  // Removes the line (nothing when nothing was drawn).
  void Stop();

 private:
  void Draw();

  bool enabled_;
  bool drawn_ = false;
  int frame_ = 0;
  std::string label_;
  QTimer timer_;
  QElapsedTimer elapsed_;
};

}  // namespace cli
