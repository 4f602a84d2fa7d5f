# The recogniser core and the recognition measurement's protocol (no bus), and the
# measurement's training path against the real server (bus).
# recognition_eval_lib is made in bench/, which is read after the tests.
if(COGITRON_BUILD_BENCH AND TARGET typing_recognition)
  add_executable(recognition_test
    ${CMAKE_CURRENT_LIST_DIR}/recognition_score_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_profile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recognition_eval_protocol_test.cpp
  )
  target_link_libraries(recognition_test PRIVATE recognition_eval_lib GTest::gtest_main)
  gtest_discover_tests(recognition_test NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60)
endif()
