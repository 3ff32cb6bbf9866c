// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/ReplyBatch.h"
#include "support/UdpPeer.h"

namespace {

/// Refuses, with EPERM, every message for one address and sends the others for real.
class RefusingOne : public SocketCalls {
public:
    explicit RefusingOne(DWORD refused) : m_refused(refused) {}
    int SendMany(int fd, mmsghdr* messages, unsigned count, int flags) override {
        // Counts the messages ahead of the refused address. With the refused one second of three,
        // a call for all three sends one, and a call that begins at the second fails.
        unsigned sendable = 0;
        while (sendable < count && static_cast<sockaddr_in*>(messages[sendable].msg_hdr.msg_name)->sin_addr.s_addr !=
                                       m_refused)
            ++sendable;
        // As with sendmmsg, an error is returned only when the first message cannot go; otherwise
        // the count sent tells the caller where to go on.
        if (sendable == 0) {
            errno = EPERM;
            return -1;
        }
        return SocketCalls::SendMany(fd, messages, sendable, flags);
    }

private:
    DWORD m_refused;
};

TEST(ReplyBatch, SendsInOrderAndPassesOverARefusedDatagram) {
    UdpPeer sender("127.0.0.2");
    UdpPeer first("127.0.0.3"), refused("127.0.0.4"), last("127.0.0.5");
    for (UdpPeer* peer : {&sender, &first, &refused, &last}) ASSERT_TRUE(peer->Bound()) << peer->error;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);

    // Three replies fill the batch, so the fourth Add below returns false and "FULL" must reach
    // nobody.
    ReplyBatch batch(3, 4);
    const NetAddress to[] = {NetAddress::V4(inet_addr("127.0.0.3"), first.Port()),
                             NetAddress::V4(inet_addr("127.0.0.4"), refused.Port()),
                             NetAddress::V4(inet_addr("127.0.0.5"), last.Port())};
    for (int i = 0; i < 3; ++i) {
        const unsigned char data[4] = {'R', 'E', 'P', static_cast<unsigned char>('0' + i)};
        EXPECT_TRUE(batch.Add(data, to[i]));
    }
    EXPECT_FALSE(batch.Add("FULL", to[0]));

    RefusingOne calls(inet_addr("127.0.0.4"));
    int failures = 0;
    // The callback reads errno, so Send has to call it before anything else overwrites the value
    // the refused call left.
    batch.Send(calls, fd, [&failures] {
        EXPECT_EQ(errno, EPERM);
        ++failures;
    });
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(batch.Empty());
    Datagram got;
    ASSERT_TRUE(first.Receive(got, nullptr, 2000));
    EXPECT_EQ(got, (Datagram{'R', 'E', 'P', '0'}));
    ASSERT_TRUE(last.Receive(got, nullptr, 2000));
    EXPECT_EQ(got, (Datagram{'R', 'E', 'P', '2'}));
    // Nothing is expected here, so this wait runs out in full whenever the test passes; it is kept
    // shorter than the other two.
    EXPECT_FALSE(refused.Receive(got, nullptr, 100));
    close(fd);
}

}  // namespace
