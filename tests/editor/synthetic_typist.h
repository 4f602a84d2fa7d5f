#pragma once
// A synthetic typist for the editor's tests: the user's rhythm and impostors' rhythms, the
// key times of a word typed in one of them, and the trainer's learning request ('less',
// built by the codec) that teaches the network to accept the user and refuse the impostors.
#include <QtGlobal>
#include <array>

#include "platform/core/message.h"
#include "typing/recognition/typing_row.h"

namespace editor_test {

// A way of typing one nine-letter word: hold time of each key and the gap from each
// release to the next press, in milliseconds.
struct Rhythm {
  std::array<int, 9> hold;
  std::array<int, 8> gap;
};

// The user's rhythm the network learns to accept, and an impostor's it learns to refuse.
Rhythm UserRhythm();
Rhythm ImpostorRhythm();

// When each key of a word typed in `rhythm` goes down and comes up (ms), from `start`.
struct KeyTimes {
  std::array<quint64, 9> down;
  std::array<quint64, 9> up;
};
KeyTimes TimesOf(const Rhythm& rhythm, quint64 start);

// The trainer's 'less': layers 17, 8, 1, rate 0.45, momentum 0.9, tolerance 0.01, owner
// the trainer, 12 varied user words (output 1) and 12 varied impostor words (output 0).
platform::status_t TrainingRequest(platform::Message* request);

// The timing values (µs) of a word typed in `rhythm`, as the login computes them.
recognition::TypingRow RowOf(const Rhythm& rhythm);
// The same typists as TrainingRequest's, as the adaptive recogniser's enrolment book.
recognition::EnrolmentBook TrainingBook();
// The trainer's adaptive 'less' of TrainingBook: layers 18, 8, 1, the trainer's parameters.
platform::status_t AdaptiveTrainingRequest(platform::Message* request);

}  // namespace editor_test
