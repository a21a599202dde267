// The answer a question gets when nobody can be asked.
#include <gtest/gtest.h>

#include "runtime/Questions.h"

namespace {

TEST(QuestionsTest, WithNobodyToAskAYesNoQuestionIsAnsweredNo) {
    runtime::UnattendedQuestions nobody;
    testing::internal::CaptureStderr();
    EXPECT_EQ(nobody.ask({QStringLiteral("Retry?"), QStringLiteral("Problems opening table"),
                          runtime::Buttons::YesNo}),
              runtime::Answer::No);
    EXPECT_EQ(nobody.ask({QStringLiteral("Done"), QStringLiteral("Fluxmere")}),
              runtime::Answer::Ok);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("Problems opening table: Retry?"), std::string::npos);
    EXPECT_NE(written.find("Fluxmere: Done"), std::string::npos);
}

}  // namespace
