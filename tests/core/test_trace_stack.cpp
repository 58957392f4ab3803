#include <gtest/gtest.h>

#include "core/trace_stack.h"

using nimbrel::modStack::TraceStack;

TEST(TraceStack, DumpsOldestFirstWithCallers) {
    TraceStack s;
    s.PushStack("frmMain.Form_Activate");
    s.PushStack("frmMain.Processing");
    s.PushStack("frmMain.LogFooter");
    const std::string pad(19, ' ');
    EXPECT_EQ(s.StackTrace(),
              "[Stack 00002 of 00002] frmMain.Form_Activate\r\n" + pad +
                  "[Stack 00001 of 00002] frmMain.Processing was called by frmMain.Form_Activate\r\n" + pad +
                  "[Stack 00000 of 00002] frmMain.LogFooter was called by frmMain.Processing");
}

TEST(TraceStack, SingleEntryAndEmptyStates) {
    TraceStack s;
    EXPECT_EQ(s.StackTrace(), "");
    s.PopStack();  // nothing to pop: no effect
    EXPECT_TRUE(s.entries().empty());
    s.PushStack("modStartup.Main");
    EXPECT_EQ(s.StackTrace(), "[Stack 00000 of 00000] modStartup.Main");
    s.PopStack();
    EXPECT_EQ(s.StackTrace(), "");
}

TEST(TraceStack, FrozenStackIgnoresPushAndPop) {
    TraceStack s;
    s.PushStack("a.One");
    s.TraceFrozen = true;
    for (int i = 0; i < 10; ++i) s.PushStack("b.Two");
    for (int i = 0; i < 20; ++i) s.PopStack();
    s.TraceFrozen = false;
    ASSERT_EQ(s.entries(), std::vector<std::string>{"a.One"});
}

TEST(TraceStack, ReentryIsListedTwice) {
    TraceStack s;
    s.PushStack("modX.Again");
    s.PushStack("modX.Again");
    EXPECT_NE(s.StackTrace().find("[Stack 00000 of 00001] modX.Again was called by modX.Again"),
              std::string::npos);
}

TEST(TraceStack, NumbersBeyondFiveDigitsPrintInFull) {
    TraceStack s;
    for (int i = 0; i < 100001; ++i) s.PushStack("m.P");
    const std::string trace = s.StackTrace();
    EXPECT_EQ(trace.substr(0, 30), "[Stack 100000 of 100000] m.P\r\n");
    EXPECT_NE(trace.find("[Stack 99999 of 100000] m.P was called by m.P"), std::string::npos);
    EXPECT_NE(trace.find("[Stack 00000 of 100000] m.P was called by m.P"), std::string::npos);
}
