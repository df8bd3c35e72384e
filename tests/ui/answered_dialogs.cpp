#include <gtest/gtest.h>

#include "ui/dialogs.h"

namespace {

// No dialog of the window tests waits for a user: from the first test on,
// boxes and file dialogs are answered and recorded.
class AnsweredDialogs : public ::testing::Environment {
public:
    void SetUp() override { Dialogs::answer_in_tests(true); }
};

const ::testing::Environment* const answered_dialogs = ::testing::AddGlobalTestEnvironment(new AnsweredDialogs);

} // namespace
