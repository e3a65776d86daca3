// The real Linux host under what strangers may do to it over real sockets: memory filled with
// rooms and large posts and given back once they expire, connections that never finish their
// request, and a flood from one address. Each test prints its figures on lines that start with
// "FIGURE"; the checks are of what happened, never of how fast.
#include "own_host_test.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace belvane {
namespace {

using namespace belvane::test;
using Clock = std::chrono::steady_clock;

// Resident memory of a process, in KiB.
long rssKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

class HubAbuse : public OwnHostTest {
protected:
  void start(const std::vector<std::string>& limits) {
    std::vector<std::string> args;
    for (const std::string& limit : limits) args.insert(args.end(), {"--limit", limit});
    startOwnHost(args);
  }
};

// As many rooms as the hub holds, each with its mailboxes and bus as full as they go; then
// silence: once the rooms expire the host's memory is back near where it started.
TEST_F(HubAbuse, MemoryOfExpiredRoomsIsGivenBack) {
  start({"presence-seconds=20", "sweep-seconds=1", "rooms-per-address=256", "address-rate=1000000",
         "address-burst=1000000", "peer-rate=1000000", "peer-burst=1000000"});
  Client client(port_);
  ASSERT_EQ(client.send("GET", "/").result_int(), 200u);
  const long before = rssKib(host_->pid());
  const std::string large = '"' + std::string(40 * 1024, 'x') + '"';
  int stored = 0;
  for (int room = 0; room < 256; ++room) {
    const std::string name = std::string("r") + std::to_string(room);
    const std::string a = joinRoom(client, name, "a", true);
    const std::string b = joinRoom(client, name, "b", false);
    ASSERT_FALSE(a.empty() || b.empty()) << name;
    const std::string from = R"(","from":"a","secret":")" + a + R"(","payload":)" + large + "}";
    for (int i = 0; i < 4; ++i) {
      stored += client.send("POST", "/api/rtc", R"({"op":"signal","to":"b","room":")" + name + from)
                    .result_int() == 200;
    }
    for (int i = 0; i < 8; ++i) {
      stored +=
          client.send("POST", "/api/rtc", R"({"op":"bus","room":")" + name + from).result_int() ==
          200;
    }
  }
  EXPECT_EQ(joinRoom(client, "one-too-many", "a", true), "") << "the hub holds 256 rooms";
  const long full = rssKib(host_->pid());
  // Silence past the presence time (long enough that no room expires while a loaded machine
  // is still filling the others), then any request sweeps the rooms away.
  std::this_thread::sleep_for(std::chrono::milliseconds(22'000));
  ASSERT_FALSE(joinRoom(client, "after", "a", true).empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long after = rssKib(host_->pid());
  const auto mib = [](long kib) { return static_cast<double>(kib) / 1024; };
  std::cout << "FIGURE hub memory: RSS " << mib(before) << " MiB at start, " << mib(full)
            << " MiB with 256 rooms and " << stored << " posts of 40 KiB, " << mib(after)
            << " MiB after their expiry\n";
  EXPECT_GT(full - before, 60 * 1024) << "the posts were kept";
  EXPECT_LT(after - before, 12 * 1024) << "and given back";
}

// A raw socket that sends half a request and then nothing.
struct HalfOpen {
  HalfOpen(net::io_context& ioc, unsigned short port) : socket(ioc) {
    beast::error_code ec;
    socket.connect({net::ip::make_address("127.0.0.1"), port}, ec);
    if (!ec) net::write(socket, net::buffer(std::string("GET / HTTP/1.1\r\nHost: x\r\n")), ec);
  }
  // The host closed it: readable, and the read finds its end.
  bool closed() {
    pollfd fd{socket.native_handle(), POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0) return false;
    char byte = 0;
    return ::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
  }
  tcp::socket socket;
};

// Many connections that never finish their header, from one address: the host keeps only its
// share of them, closes those at the header's time limit, and serves a page to another address
// meanwhile; a kept-alive connection idle past its limit is closed too.
TEST_F(HubAbuse, HalfOpenConnectionsAreClosedWhileAPageLoads) {
  start({"header-seconds=2", "idle-seconds=2"});
  net::io_context ioc;
  std::vector<std::unique_ptr<HalfOpen>> sockets;
  const auto opened = Clock::now();
  for (int i = 0; i < 300; ++i) sockets.push_back(std::make_unique<HalfOpen>(ioc, port_));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto stillOpen = [&] {
    return std::count_if(sockets.begin(), sockets.end(), [](auto& s) { return !s->closed(); });
  };
  const auto held = stillOpen();
  EXPECT_LE(held, 64) << "one address holds at most 64";
  EXPECT_GE(held, 32) << "and the host did take some";

  // Meanwhile a visitor from another address loads the page and joins a room.
  const auto visit = Clock::now();
  Client visitor(port_, "127.0.0.2");
  const Response page = visitor.send("GET", "/");
  EXPECT_EQ(page.result_int(), 200u);
  EXPECT_FALSE(joinRoom(visitor, "bv12345", "h1", true).empty());
  const double visitMs = millisSince(visit);

  long left = stillOpen();
  while (left > 0 && millisSince(opened) < 8000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left = stillOpen();
  }
  const double closedAfterMs = millisSince(opened);
  EXPECT_EQ(left, 0) << "every half-sent header closed";
  std::cout << "FIGURE slow connections: of 300 half-sent headers from one address the host held "
            << held << "; another address loaded the page and joined in " << visitMs
            << " ms meanwhile; the held ones were closed " << closedAfterMs
            << " ms after they opened (header limit 2 s)\n";

  // The visitor's connection, idle since, is closed at its own limit.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_THROW(visitor.send("GET", "/api/lan"), std::exception) << "idle past 2 s: closed";
}

// One address floods the hub; a room polled from another address goes on as before.
TEST_F(HubAbuse, AFloodMeets429WhileAnotherRoomPollsOn) {
  start({});
  Client quiet(port_, "127.0.0.2");
  const std::string host = joinRoom(quiet, "bvquiet", "h1", true);
  ASSERT_FALSE(host.empty());
  std::atomic<bool> flooding{false};
  std::atomic<bool> done{false};
  std::vector<double> calm;
  std::vector<double> during;
  int quietFailures = 0;
  std::thread poller([&] {
    while (!done) {
      const auto at = Clock::now();
      const int status =
          quiet.send("GET", "/api/rtc?room=bvquiet&peer=h1", "", bearer(host)).result_int();
      (flooding ? during : calm).push_back(millisSince(at));
      quietFailures += status != 200;
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));

  std::atomic<long> sent{0};
  std::atomic<long> refused{0};
  flooding = true;
  const auto floodStart = Clock::now();
  std::vector<std::thread> flooders;
  for (int t = 0; t < 4; ++t) {
    flooders.emplace_back([&, t] {
      Client client(port_);
      const std::string peer = std::string("f") + std::to_string(t);
      const std::string secret = joinRoom(client, "bvflood", peer, t == 0);
      const std::string body = R"({"op":"bus","room":"bvflood","from":")" + peer +
                               R"(","secret":")" + secret + R"(","payload":{"t":"bye"}})";
      while (millisSince(floodStart) < 2000) {
        const int status = client.send("POST", "/api/rtc", body).result_int();
        sent += 1;
        refused += status == 429;
      }
    });
  }
  for (auto& flooder : flooders) flooder.join();
  const double floodSeconds = millisSince(floodStart) / 1000;
  flooding = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  done = true;
  poller.join();

  EXPECT_GT(refused, sent / 2) << "the flood met its limits";
  EXPECT_EQ(quietFailures, 0) << "the other room's polls were all answered";
  EXPECT_GT(during.size(), 5u);
  std::cout << "FIGURE flood: one address sent " << sent << " bus posts in " << floodSeconds
            << " s (" << static_cast<long>(static_cast<double>(sent) / floodSeconds)
            << " a second), " << refused << " of them refused with 429; another room's polls took "
            << percentile(calm, 0.5) << " ms median, " << percentile(calm, 0.99)
            << " ms p99 before the flood and " << percentile(during, 0.5) << " ms median, "
            << percentile(during, 0.99) << " ms p99 during it (" << during.size() << " polls)\n";
}

} // namespace
} // namespace belvane
