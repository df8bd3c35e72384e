#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "ui/dialogs.h"

namespace {

// No dialog of the window tests waits for a user: from the first test on,
// boxes and file dialogs are answered and recorded.
class AnsweredDialogs : public ::testing::Environment {
public:
    void SetUp() override
    {
        Dialogs::answer_in_tests(true);
        // The recovery copy of every window without a place of its own goes to
        // a folder of the run, never to the user's.
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", home_->path().toUtf8());
        qputenv("LOCALAPPDATA", home_->path().toUtf8());
    }
    void TearDown() override { home_.reset(); }

private:
    std::unique_ptr<QTemporaryDir> home_;
};

const ::testing::Environment* const answered_dialogs = ::testing::AddGlobalTestEnvironment(new AnsweredDialogs);

} // namespace
