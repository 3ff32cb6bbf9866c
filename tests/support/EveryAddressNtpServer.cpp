// SPDX-License-Identifier: GPL-3.0-or-later
#include "EveryAddressNtpServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "ShiftedNtpServer.h"

namespace {

// A single UDP socket on port 123 takes the requests for all addresses, and one thread answers
// them. Packet information tells which address each request was sent to, and the same mechanism
// sets the source of the answer. The buffer is 16 MiB, since requests may arrive faster than one
// thread answers them.
constexpr int kReceiveBufferBytes = 16 << 20;

/// A message header for one datagram at `data` to or from `peer`, with `control`.
msghdr Header(sockaddr_in& peer, iovec& data, unsigned char* control, std::size_t controlLength) {
    msghdr header{};
    header.msg_name = &peer;
    header.msg_namelen = sizeof peer;
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = controlLength;
    return header;
}

}  // namespace

EveryAddressNtpServer::EveryAddressNtpServer() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(123);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // Room for every request of a tick of thousands of servers at once (root may exceed
    // the system's limit).
    const int room = kReceiveBufferBytes;
    // SO_RCVBUFFORCE needs network administration rights, so without them the server does not
    // start and `error` tells why.
    if (fd < 0 || setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        // The text is built before close, which could change errno.
        error = std::string("cannot bind port 123 of every address: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return;
    }
    m_fd = fd;
    // Started last, because Serve reads m_fd from its first pass.
    m_thread = std::thread([this] { Serve(); });
}

EveryAddressNtpServer::~EveryAddressNtpServer() {
    m_stopped.store(true);
    // The thread notices the flag after one poll timeout at most, or after the request in hand.
    // The socket is closed only after the join, while nobody uses it.
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) close(m_fd);
}

void EveryAddressNtpServer::Serve() {
    Datagram request(2048);
    while (!m_stopped.load()) {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, kServerStopCheckMs) != 1) continue;
        sockaddr_in client{};
        // Fresh for each request, and aligned because the bytes are read through a cmsghdr.
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        iovec data{request.data(), request.size()};
        msghdr message = Header(client, data, control, sizeof control);
        const ssize_t got = recvmsg(m_fd, &message, 0);
        // The cast keeps the comparison signed, so a failed receive (-1) is skipped too. Mode 3 in
        // the low three bits marks a client request.
        if (got < static_cast<ssize_t>(kNtpHeaderLength) || (request[0] & 7) != 3) continue;
        const cmsghdr* header = CMSG_FIRSTHDR(&message);
        if (header == nullptr || header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_PKTINFO) continue;
        in_pktinfo to{};
        std::memcpy(&to, CMSG_DATA(header), sizeof to);

        Datagram answer = NtpAnswer(request, request.data() + kNtpTransmitAt, std::chrono::milliseconds(0));
        // The answer leaves from the address the request was sent to.
        in_pktinfo from{};
        from.ipi_spec_dst = to.ipi_addr;
        alignas(cmsghdr) unsigned char reply[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        iovec out{answer.data(), answer.size()};
        msghdr sent = Header(client, out, reply, sizeof reply);
        cmsghdr* pktinfo = CMSG_FIRSTHDR(&sent);
        pktinfo->cmsg_level = IPPROTO_IP;
        pktinfo->cmsg_type = IP_PKTINFO;
        // CMSG_LEN leaves out the trailing padding that CMSG_SPACE reserves in the buffer.
        pktinfo->cmsg_len = CMSG_LEN(sizeof from);
        std::memcpy(CMSG_DATA(pktinfo), &from, sizeof from);
        sendmsg(m_fd, &sent, 0);
    }
}
