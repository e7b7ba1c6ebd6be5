#include "DisplayChannel.h"

#include "DdcApi.h"

namespace {

class SelectedChannel final : public DisplayChannel {
public:
    uint8_t* Buffer() override { return MessageBuffer; }
    uint8_t& ReplyLength() override { return ::ReplyLength; }
    int32_t Write(uint8_t length) override { return TransferWrite(MessageBuffer, length); }
    int32_t WriteRead(uint8_t length) override { return TransferWriteRead(MessageBuffer, length, &::ReplyLength); }
    void Pause(uint32_t ms) override { PumpedDelay(ms); }
    bool ReachesDisplay() override {
        int32_t handle;
        return SelectedHandle(&handle);
    }
};

}  // namespace

DisplayChannel& SelectedDisplayChannel() {
    static SelectedChannel channel;
    return channel;
}

int32_t HandleChannel::Write(uint8_t length) {
    if (LinkTrafficStopped() || (refuse_ && *refuse_)) return -1;
    const int32_t result = CurrentDdcApi().DDCCIWrite(handle_, buffer_, length);
    if (result != 0) ++unacknowledged_;
    clock_.Sleep(uint32_t(TransferSettleDelay));
    return result;
}

int32_t HandleChannel::WriteRead(uint8_t length) {
    if (LinkTrafficStopped() || (refuse_ && *refuse_)) return -1;
    const int32_t result = ExchangeWithDisplay(clock_, handle_, buffer_, length, &replyLength_, &unacknowledged_);
    clock_.Sleep(uint32_t(TransferSettleDelay));
    return result;
}
