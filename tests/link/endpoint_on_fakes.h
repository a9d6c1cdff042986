#pragma once

#include "link/link_endpoint.h"
#include "platform/fake/fake_link_network.h"
#include "platform/fake/fake_service_advertiser.h"
#include "platform/fake/manual_clock.h"
#include "platform/fake/manual_delayed_calls.h"

#include <cstddef>
#include <random>

namespace plomvex::test {

// The desktop's side of the link on a scripted network and a manual clock, its random
// picks from a seed, so that a run of many connections goes the same way every time.
struct EndpointOnFakes {
    explicit EndpointOnFakes(unsigned seed, std::size_t places = kMaxHandshakingConnections)
        : shuffle(seed),
          endpoint({network, advertiser, delayed, std::nullopt, randomBytes32, [this] { return clock.uptime(); },
                    [this](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(shuffle); },
                    places})
    {
    }

    ManualClock clock {0, 100};
    ManualDelayedCalls delayed {clock};
    FakeLinkNetwork network;
    FakeServiceAdvertiser advertiser;
    std::mt19937 shuffle;
    LinkEndpoint endpoint;
};

} // namespace plomvex::test
