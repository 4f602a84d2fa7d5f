#pragma once
// What the trainer remembers between key events and requests: the key capture of the word
// being typed, the pattern book, the word expected next, the length of the stored feature
// vectors, and whether a test request has been sent. One set per program, held by its one
// view (ClavView).
#include <cstdint>

#include "typing/key_capture.h"
#include "typing/pattern_book.h"

namespace trainer {

struct TrainerState {
  typing::KeyCapture capture;
  typing::PatternBook book;
  int32_t word_number = 0;             // index of the practice word expected next (learning)
  int32_t nombre_neurones_entree = 0;  // feature vector length = the network's input layer
  bool LearnOK = false;                // a test request has been sent
};

}  // namespace trainer
