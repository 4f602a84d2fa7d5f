// Test main for the editor's window tests: one QApplication (offscreen under CTest).
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/bus/roster.h"
#include "protocol/programs.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  platform::roster::RegisterPrograms(protocol::kPrograms);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
