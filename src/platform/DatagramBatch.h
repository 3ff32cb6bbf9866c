// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// Several datagrams read from a UDP socket in one system call, each with the time the
/// kernel stamped on its arrival and the local address it was sent to.

#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/NetAddress.h"
#include "platform/ReplySource.h"

/// One datagram of a batch. `data` stays valid until the next Receive.
struct ReceivedDatagram {
    const unsigned char* data = nullptr;
    /// Its real length; of a datagram longer than the batch's `datagramBytes`, only that
    /// many bytes are held at `data`.
    int length = 0;
    NetAddress from;
    bool stamped = false;  ///< whether the kernel gave an arrival time
    timespec arrival{};    ///< CLOCK_REALTIME at arrival, when stamped
    /// Where its reply leaves from: the address it was sent to, when the kernel said.
    ReplySource destination;
};

/// Buffers for up to `capacity` datagrams of up to `datagramBytes` bytes each, reused
/// from one read to the next.
class DatagramBatch {
public:
    DatagramBatch(std::size_t capacity, std::size_t datagramBytes);
    ~DatagramBatch();
    DatagramBatch(const DatagramBatch&) = delete;
    DatagramBatch& operator=(const DatagramBatch&) = delete;

    /// Reads the datagrams waiting on `fd` now, up to the capacity, without blocking.
    /// Datagrams longer than `datagramBytes` are consumed with their real length and
    /// their first bytes. They are in Datagrams() in arrival order; false when none could
    /// be read.
    bool Receive(int fd);
    const std::vector<ReceivedDatagram>& Datagrams() const { return m_received; }

    /// Room for every message's control data (its arrival time and address).
    struct Slots;

private:
    std::size_t m_datagramBytes;
    std::unique_ptr<Slots> m_slots;
    std::vector<ReceivedDatagram> m_received;
};

/// Asks the kernel to stamp every datagram `fd` receives with its arrival time.
bool EnableArrivalStamps(int fd);
