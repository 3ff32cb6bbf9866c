#include <gtest/gtest.h>

#include "EndpointFixture.h"

namespace {

using QueryTest = EndpointFixture;

TEST_F(QueryTest, UnresolvableNameShowsTheLineAndSendsNothing) {
    EXPECT_FALSE(endpoint.Query("no.such.host"));
    EXPECT_FALSE(endpoint.Query("no.such.host"));
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"Couldn't determine address", "Couldn't determine address"}));
}

TEST_F(QueryTest, ASendThatFailsIsReportedAsFailure) {
    CNTPSocket unopened;
    EXPECT_FALSE(unopened.Query("127.0.0.3"));
}

}  // namespace
