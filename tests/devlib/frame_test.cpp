// The export frame over a scripted link: the exchange loop, the line
// bracket and the library lock.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <vector>

#include "devlib/common/export_frame.h"
#include "devlib/common/link.h"

namespace {

using namespace devlib;

// Does no input or output: a test sets the results beforehand and reads the counters afterwards.
// The requests are ignored, so only the returned codes steer the code under test.
class ScriptedLink : public Link {
 public:
  const LinkProfile& profile() const override { return kSerialProfile; }
  int32_t set_reply_wait(ReplyWait, std::chrono::milliseconds) override { return 0; }
  int32_t raise_line() override {
    ++raised;
    return raise_result;
  }
  int32_t drop_line() override {
    ++dropped;
    return 0;
  }
  int32_t send(std::span<const uint8_t>, int32_t, SendWait, bool) override {
    ++sent;
    return send_result;
  }
  int32_t receive(std::span<const uint8_t>, int32_t, Reply& reply, Match) override {
    ++received;
    reply.clear();
    // An empty script acts as a silent device, which also ends a loop that would read on for ever.
    if (results.empty()) return rc::kNoByte;
    int32_t r = results.front();
    results.pop_front();
    return r;
  }
  void pause(std::chrono::milliseconds) override { ++pauses; }

  int raised = 0, dropped = 0, sent = 0, received = 0, pauses = 0;
  int32_t raise_result = 0, send_result = 0;
  std::deque<int32_t> results;
};

TEST(DevlibExchange, ReadsOnWhileRepliesBelongToOthers) {
  struct {
    const char* name;
    int32_t send_result;
    std::deque<int32_t> results;
    int32_t expect;
    int receives;
  } cases[] = {
      {"first reply", 0, {0}, 0, 1},
      {"two stale replies skipped", 0, {400, 400, 0}, 0, 3},
      {"stale then status", 0, {400, 0x12}, 0x12, 2},
      {"stale then silence", 0, {400}, 301, 2},
      {"send fails: nothing read", 340, {0}, 310, 0},
  };
  // 400 marks a reply to some other request, and exchange reads again; any other result ends it.
  // With {400} the second receive finds the script empty and gives 301. A failed send comes out as
  // 310, whatever the link returned.
  for (auto& c : cases) {
    ScriptedLink link;
    link.send_result = c.send_result;
    link.results = c.results;
    Reply reply;
    EXPECT_EQ(exchange(link, make_status_request(kSerialProfile, 0), 0, reply), c.expect) << c.name;
    EXPECT_EQ(link.received, c.receives) << c.name;
  }
}

TEST(DevlibExchange, RequestWithoutReplyWaitsAndReadsNothing) {
  ScriptedLink link;
  EXPECT_EQ(send_no_reply(link, make_reset(kSerialProfile), 0), 0);
  // One pause stands in for the reply that will not come.
  EXPECT_EQ(link.pauses, 1);
  EXPECT_EQ(link.received, 0);
  link.send_result = 310;
  EXPECT_EQ(send_no_reply(link, make_reset(kSerialProfile), 0), 310);
}

TEST(DevlibLineSession, DropsTheLineOnEveryPath) {
  ScriptedLink link;
  {
    LineSession line(link);
    ASSERT_EQ(line.open(), 0);
  }  // an early return of an export
  EXPECT_EQ(link.dropped, 1);
  {
    LineSession line(link);
    ASSERT_EQ(line.open(), 0);
    EXPECT_EQ(line.close(), 0);
  }
  EXPECT_EQ(link.dropped, 2);  // once, not again at the end of the scope
  link.raise_result = 322;
  {
    LineSession line(link);
    // The result of raise_line comes through unchanged, and the session must not count the line as
    // raised.
    EXPECT_EQ(line.open(), 322);
  }
  EXPECT_EQ(link.dropped, 2);  // the failed raise dropped it itself
}

TEST(DevlibLinkHost, ExceptionsBecomeResultsAndCallsNest) {
  ScriptedLink link;
  LinkHost host(link);
  // 10300 is the export's base with 300 added; the exception must not leave the call.
  EXPECT_EQ(host.call(base::kGetStatus, [](Link&) -> int32_t { throw std::bad_alloc(); }), 10300);
  // The inner call runs while the outer one holds the library lock, so the same thread must be
  // able to take it twice. The 7 stays 7: the base is not added to a returned result.
  EXPECT_EQ(host.call(base::kGetStatus, [&](Link&) { return host.call(0, [](Link&) { return 7; }); }), 7);
}

}  // namespace
