// SPDX-License-Identifier: GPL-3.0-or-later
#include "DatagramBatch.h"

#include <cstring>

// Reads a burst of datagrams with one recvmmsg call into buffers the constructor allocates once.
// Slot i of each vector belongs to message i, and its header points to its places in the other
// four. Receive resets the headers, makes the call and turns the filled slots into
// ReceivedDatagram entries, whose `data` points into `payload` and is overwritten by the next
// read. Arrival times come only from sockets on which stamping was enabled.
struct DatagramBatch::Slots {
    std::vector<mmsghdr> headers;
    std::vector<iovec> vectors;
    std::vector<sockaddr_in6> senders;  ///< room for either family
    std::vector<unsigned char> payload;
    /// Control data room for one timestamp and one packet information per message.
    std::vector<unsigned char> control;
    // CMSG_SPACE includes each header and its padding; the kernel cuts off control data that does
    // not fit.
    static constexpr std::size_t kControlBytes = CMSG_SPACE(sizeof(timespec)) + kArrivalAddressControlBytes;
};

DatagramBatch::DatagramBatch(std::size_t capacity, std::size_t datagramBytes)
    : m_datagramBytes(datagramBytes), m_slots(std::make_unique<Slots>()) {
    m_slots->headers.resize(capacity);
    m_slots->vectors.resize(capacity);
    m_slots->senders.resize(capacity);
    m_slots->payload.resize(capacity * datagramBytes);
    m_slots->control.resize(capacity * Slots::kControlBytes);
    m_received.reserve(capacity);
}

DatagramBatch::~DatagramBatch() = default;

bool DatagramBatch::Receive(int fd) {
    Slots& s = *m_slots;
    const std::size_t capacity = s.headers.size();
    for (std::size_t i = 0; i < capacity; ++i) {
        // With 1024-byte slots, message 3 starts at byte 3072.
        s.vectors[i] = iovec{s.payload.data() + i * m_datagramBytes, m_datagramBytes};
        msghdr& h = s.headers[i].msg_hdr;
        // The kernel overwrites the name and control lengths with what it used, so they need their
        // full sizes again before every read.
        h = msghdr{};
        h.msg_name = &s.senders[i];
        h.msg_namelen = sizeof s.senders[i];
        h.msg_iov = &s.vectors[i];
        h.msg_iovlen = 1;
        h.msg_control = s.control.data() + i * Slots::kControlBytes;
        h.msg_controllen = Slots::kControlBytes;
        s.headers[i].msg_len = 0;
    }
    m_received.clear();
    // MSG_TRUNC makes each length the datagram's real one, so an oversized datagram is
    // known by its length instead of being taken as a shorter one.
    const int count = recvmmsg(fd, s.headers.data(), static_cast<unsigned>(capacity), MSG_DONTWAIT | MSG_TRUNC, nullptr);
    if (count <= 0) return false;
    for (int i = 0; i < count; ++i) {
        msghdr& h = s.headers[i].msg_hdr;
        ReceivedDatagram d;
        d.data = s.payload.data() + static_cast<std::size_t>(i) * m_datagramBytes;
        d.length = static_cast<int>(s.headers[i].msg_len);
        // Skips a sender whose address cannot be taken over, so Receive can return true with fewer
        // entries than it read, even none.
        if (!NetAddress::FromSockaddr(reinterpret_cast<const sockaddr*>(&s.senders[i]), h.msg_namelen, d.from))
            continue;
        for (cmsghdr* c = CMSG_FIRSTHDR(&h); c != nullptr; c = CMSG_NXTHDR(&h, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS &&
                c->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
                std::memcpy(&d.arrival, CMSG_DATA(c), sizeof d.arrival);
                d.stamped = true;
            } else {
                ReadReplySource(*c, d.destination);
            }
        }
        m_received.push_back(d);
    }
    return true;
}

bool EnableArrivalStamps(int fd) {
    const int on = 1;
    return setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
}
