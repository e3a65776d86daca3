// The page reads the queue's message entries without parsing their messages: each message must
// stay its entry's last value, as the core wrote it.
#include "game/net/queue_transport.hpp"

#include <gtest/gtest.h>

namespace belvane {
namespace {

TEST(QueueTransport, EntriesKeepTheirMessageLastAndAsWritten) {
  QueueTransport queue;
  queue.join("bv12345", "h1", "Host", true);
  const std::string message = R"({"t":"s","w":[1,"]"]})";
  queue.broadcast(message);
  queue.broadcastTo({"g1", "g\"2"}, message);
  queue.broadcastTo({}, "7");
  queue.send(message);
  queue.relay(message);
  queue.close();
  EXPECT_EQ(queue.drain(),
            R"([["join",1,"bv12345","h1","Host",true],["b",1,{"t":"s","w":[1,"]"]}],)"
            R"(["t",1,["g1","g\"2"],{"t":"s","w":[1,"]"]}],["t",1,[],7],)"
            R"(["s",1,{"t":"s","w":[1,"]"]}],["r",1,{"t":"s","w":[1,"]"]}],["close",1]])");
  EXPECT_EQ(queue.drain(), "");
}

} // namespace
} // namespace belvane
