// A display's bus slot: a request to close it waits for the transfer that
// holds it, and never closes a bus under a transfer.
#include "BusSlot.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Counts the buses alive, so a closed bus shows.
class CountedBus final : public Bus {
public:
    explicit CountedBus(int& alive) : alive_(alive) { ++alive_; }
    ~CountedBus() override { --alive_; }
    int Write(uint8_t, std::span<const uint8_t>) override { return 0; }
    int Read(uint8_t, std::span<uint8_t>) override { return 0; }

private:
    int& alive_;
};

}  // namespace

TEST(BusSlot, ACloseRequestWaitsForTheTransferThatHoldsTheBus) {
    int alive = 0;
    auto slot = std::make_shared<BusSlot>();
    BusLease(slot).Put(std::make_unique<CountedBus>(alive));

    slot->CloseWhenFree();  // nobody holds it: closed at once
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(BusLease(slot)) << "the next lease opens it afresh";

    {
        BusLease transfer(slot);
        transfer.Put(std::make_unique<CountedBus>(alive));
        std::thread([&] { slot->CloseWhenFree(); }).join();  // as a scan that finds the node gone
        EXPECT_TRUE(transfer) << "not closed under the transfer";
        EXPECT_EQ(alive, 1);
        std::thread([&] { EXPECT_FALSE(BusLease(slot, std::try_to_lock).Held()) << "a try waits for nobody"; }).join();
    }
    EXPECT_EQ(alive, 0) << "closed as the transfer ended";
}

TEST(BusSlot, OneCloseRequestClosesOnceAndLaterTransfersKeepTheirBus) {
    int alive = 0;
    auto slot = std::make_shared<BusSlot>();
    {
        BusLease transfer(slot);
        transfer.Put(std::make_unique<CountedBus>(alive));
        std::thread([&] { slot->CloseWhenFree(); }).join();  // while the lease holds it
    }
    EXPECT_EQ(alive, 0) << "honoured as the lease let go";
    BusLease(slot).Put(std::make_unique<CountedBus>(alive));
    for (int transfer = 0; transfer < 3; ++transfer) {
        EXPECT_TRUE(BusLease(slot)) << "transfer " << transfer << ": the request was used up";
        EXPECT_EQ(alive, 1);
    }
}
